// The group file of the TI-89, TI-92, TI-92 Plus and Voyage 200 (.89g,
// .92g, .9xg, .v2g): several variables, in folders, in one file, as the
// link software saves them. Read with every check of its table, written
// from single-variable files, and the names its texts take on the PC and
// on the calculator. Pure functions over memory; no I/O.
//
// The layout, little-endian:
//   0   8       signature, as for one variable
//   8   2       01 00
//   10  8       default folder, zero padded; zeros where link software wrote it
//   18  40      comment
//   58  2       number of entries, folders and variables
//   60  16 * n  entries: 32-bit data offset, 8-byte name, type, attribute,
//               16-bit count (of a folder's variables; 0 for a variable)
//   60 + 16n    32-bit size of the whole file
//   64 + 16n    A5 5A
// A folder entry (type 0x1F) stands before its variables and has the data
// offset of the first. Each variable's data lies at its offset, in the
// table's order: 00 00 00 00, the data (its 16-bit big-endian size first),
// and a 16-bit checksum of the data. A single-variable file is the group
// of one entry and no folder, its folder in the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "varfile.hpp"

namespace group_file {

inline constexpr std::size_t count_offset = varfile::entries_offset;      // 58
inline constexpr std::size_t table_offset = varfile::entry_offset_field;  // 60
inline constexpr std::size_t entry_size = 16;
// Within an entry.
inline constexpr std::size_t entry_name_offset = 4;
inline constexpr std::size_t entry_type_offset = 12;
inline constexpr std::size_t entry_attribute_offset = 13;
inline constexpr std::size_t entry_count_offset = 14;
// After the table: the file's size and the two marker bytes.
inline constexpr std::size_t table_end_size = 6;
// Before each variable's data.
inline constexpr std::size_t data_lead = 4;
inline constexpr std::size_t checksum_size = 2;

static_assert(varfile::varname_offset == table_offset + entry_name_offset);
static_assert(varfile::type_offset == table_offset + entry_type_offset);
static_assert(varfile::file_size_offset == table_offset + entry_size);
static_assert(varfile::data_offset == table_offset + entry_size + table_end_size);

// The bytes that tell a group from a single variable: the signature, the
// count and the first entry's type.
inline constexpr std::size_t least_size = varfile::data_offset;  // 82
inline constexpr std::uint8_t folder_type = 0x1F;

// The largest group file read: more than any calculator's memory holds.
inline constexpr std::size_t max_file_size = varfile::longest_file;

// Whether a file is a group: it starts with a signature, holds at least
// least_size bytes, and its entry count is above 1 or its first entry is a
// folder. A count of 0 and a single variable (a backup among them) are not.
// The file's first least_size bytes are enough to tell.
bool is_group(std::span<const std::uint8_t> first);

// What is wrong with a group's table; entry and other count from 1.
struct Damage {
  enum class Cause : std::uint8_t {
    entry_past_end,      // the entry's place in the table
    table_end_past_end,  // the file's size and the marker after the table
    no_marker,           // the table does not end in A5 5A
    folder_past_table,   // a folder counts more variables than the table holds after it
    data_in_table,       // a variable's data offset lies within the table
    data_past_end,       // a variable's data offset leaves no room for its data
    overlap,             // a variable's data begins within the one before (other)
    too_short_for_text,  // a text variable's data is shorter than any text's
    too_large,           // longer than any group file
  };
  Cause kind = Cause::entry_past_end;
  std::size_t entry = 0;
  std::size_t other = 0;
};

// The cause's name, as the page reads it and the key of its words names it.
constexpr std::string_view name_of(Damage::Cause kind) {
  using Cause = Damage::Cause;
  switch (kind) {
    case Cause::entry_past_end: return "entry_past_end";
    case Cause::table_end_past_end: return "table_end_past_end";
    case Cause::no_marker: return "no_marker";
    case Cause::folder_past_table: return "folder_past_table";
    case Cause::data_in_table: return "data_in_table";
    case Cause::data_past_end: return "data_past_end";
    case Cause::overlap: return "overlap";
    case Cause::too_short_for_text: return "too_short_for_text";
    case Cause::too_large: return "too_large";
  }
  return "";
}

// A variable of a group.
struct Variable {
  std::size_t entry = 0;  // its place in the table, from 1
  std::string folder;     // calculator bytes, as stored
  std::string name;
  std::uint8_t type = 0;
  std::uint8_t attribute = 0;
  // From its data offset to the next variable's, or to the end of the file:
  // 00 00 00 00, its data and its checksum.
  std::span<const std::uint8_t> stored;
};

struct Group {
  targets target = targets::INVALID;
  std::string comment;              // the 40 bytes as stored
  std::vector<Variable> variables;  // in the table's order, folders left out
  // The file's size field disagrees with its length.
  bool size_differs = false;
};

struct Read {
  std::optional<Group> group;  // when the table holds together
  Damage damage;               // otherwise, the first fault found
};

// Reads a group's table and checks it: every entry and the fields after it
// within the file, every folder's count within the table, every variable's
// data after the table, after the one before it and within the file. The
// variables refer to the file's bytes. A variable that comes before any
// folder entry is in the header's folder, or in main when that is zeros.
Read read(std::span<const std::uint8_t> file);

// A text variable's PC text, and what is not so of its data, as -ip tells
// of a single-variable file.
struct Text {
  std::vector<std::uint8_t> pc;  // CR LF line ends, its bytes as stored
  std::size_t data_size = 0;     // the bytes its size field counts: those after it, to the checksum
  bool size_differs = false;     // its size field fits its data in no known form
  bool unterminated = false;     // no zero within its data
  bool checksum_differs = false;
};
// The variable must be a text whose data is at least that of an empty text
// (read checks this).
Text text_of(const Variable& variable);

// The name of a type, as the notes tell it; nothing for a type without one.
std::optional<std::string_view> type_name(std::uint8_t type);

// A group of the variables of single-variable files (as varfile::encode
// writes them), in their order, each in its header's folder: a folder entry
// before each run of variables in one folder. The model is the first file's
// and the comment is given. A group of one is that file itself. Nothing
// when the table or the file would not fit its fields.
std::optional<std::vector<std::uint8_t>> write(std::span<const std::span<const std::uint8_t>> files,
                                               std::string_view comment);

// How a name stored on the calculator is spelled on the PC.
struct Spelling {
  bool utf8 = false;  // -u: as the calculator's characters, in UTF-8
  // Without -u, what the name's bytes spell as UTF-8 where names are
  // characters (the ANSI code page on Windows); empty: the bytes as they are.
  std::function<std::string(std::string_view)> local;
};
std::string spelled(std::string_view calculator_name, const Spelling& spelling);

// The names of the files that the texts of a group are written as, one for
// each variable given, in the same directory: the variable's name with
// ".txt", its characters a file name may not hold replaced by '_' (the
// separators, : * ? " < > |, control characters, a leading '.', trailing
// dots and blanks) and a Windows device name given a '_' before it. Where
// two would be the same, each of them takes its folder before it
// (school.notes.txt); one still the same as one before it ends in ~2, ~3
// and so on. ignore_case compares them as a file system that does.
std::vector<std::string> file_names(std::span<const Variable> texts, const Spelling& spelling,
                                    bool ignore_case);

// The model a group output is for, by its extension (.89g, .92g, .9xg,
// .v2g, in any case); nothing for any other file spec.
std::optional<targets> group_extension_model(std::string_view spec);

// The extension of a group file for a model: .89g, .92g, .9xg or .v2g.
std::string_view group_extension(targets model);

// A calculator name as the calculator compares names: its Latin letters,
// plain and accented, in lower case. Two names of one form are one name.
std::string compared_form(std::string_view name);

// The names of the variables of a group written from files, from the names
// wanted for them (calculator bytes, each a name the calculator takes), in
// their order. Names are compared as the calculator compares them, without
// regard to the case of a letter: the first of a name keeps it, and each
// other ends in the smallest number from 1 to 99 that makes it new, the
// name cut to fit 8 characters with it. Nothing when a name has no number
// left.
std::optional<std::vector<std::string>> variable_names(std::span<const std::string> wanted);

}  // namespace group_file
