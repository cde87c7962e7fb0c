// The notes of a run as records: hints for people, which never change the
// status. Each is a topic and its fields; the conversions and the command
// line's reading find them, and the voice words them (notes.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace notes {

enum class Topic : std::uint8_t {
  lone_line_feeds,  // a text whose lines all end in LF alone, without -l
  mixed_line_ends,  // line: the first of CR LF and LF lines to end in LF alone
  utf8_copied,      // UTF-8 characters copied byte for byte, without -u
  c1_bytes,         // bytes 0x80 to 0x9F outside UTF-8, without -u
  replaced,         // count characters replaced under -t, the first at line, column
  not_utf8_text,    // many bytes that are not UTF-8
  too_short,        // count: the bytes of a file too short to be a variable's
  no_signature,     // no signature of a model
  variables,        // count: the variables of a group or backup file
  type,             // count: the type byte of a variable that is not text
  sizes,            // count: the file's length, which its size fields disagree with
  unterminated,     // no zero after the text
  checksum,         // the checksum does not match
  high_bytes,       // bytes above 0x7F copied, without -u
  variable_name,    // name: a variable name the calculator may refuse; suggestion: one it takes
  folder_name,      // name, suggestion: the same for a folder name
  appeared,         // name: the output that appeared during the run and is kept
  no_keys,          // standard input holds the text, and there is no terminal
  passed_over,      // name: the arguments passed over, each quoted
  ask_alone,        // name: --help, -h or --version among other arguments; suggestion: what it asks
  lost_capabilities,  // name: the output written without its file capabilities; suggestion: why
  lost_special_bits,  // name: the same for set-user-ID, set-group-ID and sticky; suggestion: why
  lost_flags,  // name: the same for file flags; count: how many; suggestion: the flags named, and
               // why
  utf16_without_u,           // name: the byte-order mark of a UTF-16 text converted without -u
  utf8_read_as_windows1252,  // UTF-8 characters read byte for byte under -w
  zero_byte,                 // count: the bytes after the zero that ends a text, at line, column
  zero_byte_more,      // the same for a stream read up to its bound: more than count bytes follow
  utf16_without_mark,  // a text that stops at a zero and looks like UTF-16 without its mark
  no_near_form,        // count characters written as '?' under -t; name, character: the first
  // In a group, name: a variable as folder\name.
  not_text_variable,  // name, count: a variable of that type, passed over; suggestion: its type's
                      // name
  variable_sizes,     // name, count: a text whose size field disagrees with its data of count bytes
  variable_unterminated,  // name: a text with no zero within its data
  variable_checksum,      // name: a text whose checksum does not match its bytes
  // name: each file of a group written with -ic with the name of its
  // variable, " 'file' as name" for each, after one another
  group_names,
  // name: the files of a group written with -ic that fail, each quoted
  group_failed,
  // name: the argument, shown safely, that keeps a command from being
  // typed (shell::Hazard), said in place of the command
  untypable_control,                  // it holds a control character
  untypable_cmd_double_quote,         // it holds '"', which ends cmd's quotes
  untypable_cmd_percent,              // its '%' pairs with another, which cmd expands
  untypable_powershell_expands,       // it holds '$' or '`', which PowerShell expands
  untypable_powershell_double_quote,  // it holds a curly quote, PowerShell's '"'
  untypable_powershell_empty,         // it is empty, and PowerShell drops it
  untypable_code_page,  // it holds a character that the code page the note is printed in lacks
};

struct Note {
  Topic kind = Topic::lone_line_feeds;
  std::size_t count = 0;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string name;        // as the line echoes it
  std::string suggestion;  // a name or a command to use instead
  char32_t character = 0;  // a character of the text
  std::string command;     // the command of the fix that answers the note, tried; empty when none
  // Of a name note whose command gives no name: the option in it that
  // stores the name in the calculator's own letters (-u or -w).
  std::string spelled_by;
};

// A note of numbers, and a note of names.
inline Note counted(Topic kind, std::size_t count = 0, std::size_t line = 0,
                    std::size_t column = 0) {
  Note note;
  note.kind = kind;
  note.count = count;
  note.line = line;
  note.column = column;
  return note;
}
inline Note named(Topic kind, std::string name, std::string suggestion = {}) {
  Note note;
  note.kind = kind;
  note.name = std::move(name);
  note.suggestion = std::move(suggestion);
  return note;
}

// The kind's name as the page reads it ("lone_line_feeds").
std::string_view name_of(Topic kind);

// What a step of a run found, in the order its lines are told.
using Found = std::vector<Note>;

}  // namespace notes
