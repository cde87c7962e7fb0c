// The notes of a run: hints for people on standard error, which never
// change the status. Each is a record, a kind and its fields, and its line
// is worded from the record alone, so that a caller reading the records
// (the page) and a person reading the line are told the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "advice.hpp"
#include "cmdline.hpp"
#include "desk.hpp"
#include "status.hpp"

class Voice;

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
  run_instead,      // name: the file to convert; suggestion: the command for it
  ask_alone,        // name: --help, -h or --version among other arguments; suggestion: what it asks
  use_nearest,      // suggestion: the command with -t for a text refused for characters it lacks
  lost_capabilities,  // name: the output written without its file capabilities; suggestion: why
  lost_special_bits,  // name: the same for set-user-ID, set-group-ID and sticky; suggestion: why
  utf16_without_u,    // name: the byte-order mark of a UTF-16 text converted without -u
  utf8_read_as_windows1252,  // UTF-8 characters read byte for byte under -w
};

struct Note {
  Topic kind = Topic::lone_line_feeds;
  std::size_t count = 0;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string name;        // as the line echoes it
  std::string suggestion;  // a name or a command to use instead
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

// The note's line, without "mirvex: note: " and the line end.
std::string text(const Note& note);

// What a step of a run found, in the order its lines are told.
using Found = std::vector<Note>;

// Writes the note's line on standard error through the run's voice, and
// keeps the record where the platform keeps a run's records; the notes
// found, one after the other.
void tell(const Note& note, const Voice& voice);
void tell(const Found& found, const Voice& voice);

// Why a run failed, when its message on standard output does not say: a
// file that could not be read or written, or a name refused. The line
// without "mirvex: " and the line end; nothing for any other result. A
// path is shown safely, as UTF-8 under utf8.
std::optional<std::string> why(const Result& result, bool utf8);
// Writes that line, if any, on standard error through the run's voice.
void tell_why(const Result& result, bool utf8, const Voice& voice);

// What a run started from the Windows desktop says before its window
// closes, and that a key closes it: for a file dropped, the command that
// ran (command), in directory when it is not empty.
void tell_desk(desk::Start start, const std::string& directory, const std::string& command,
               const Voice& voice);

// For an option that asks for the help or the version among others, which
// is a bad option there: where it works.
void answer_bad_option(std::string_view option, const Voice& voice);

// The arguments a run did not use: with -ic or -ip, a note that names them;
// without, a note with the command that was probably meant, whose direction
// is the first file's kind, as its bytes tell, or where they cannot be read,
// its extension's.
void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 std::optional<advice::Content> kind, const Voice& voice);

// A note for each variable or folder name that the calculator would refuse.
void note_names(const cmdline::Parsed& parsed, const Voice& voice);

// Why the run failed, when the message on standard output does not say it
// (worded by why); for a text whose only fault is characters the
// calculator lacks, the command that converts it with -t.
void explain(const Result& result, std::span<const std::string_view> args,
             const cmdline::Reading& reading, const Voice& voice);

}  // namespace notes
