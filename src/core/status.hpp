// The outcome of a run: its exit status and what the message for it names.
// The core and the conversions hand a Result back; main reports it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "charset.hpp"
#include "group.hpp"

// Exit statuses; each failure has its own, and they reach main unchanged.
enum class Status : int {
  ok = 0,
  input_not_found = 1,
  text_too_long = 2,
  output_error = 3,
  usage = 4,
  bad_option = 5,
  pc_options = 6,
  no_input = 7,
  spec_too_long = 8,
  bad_variable = 9,
  bad_folder = 10,
  bad_position = 11,
  position_beyond_text = 12,
  not_calculator_text = 13,
  unusable_group = 14,  // a group file that holds no text, or whose table is damaged
};

// Why a file could not be used (input_not_found, output_error): told on
// standard error, since the message on standard output does not say.
struct FileProblem {
  enum class Cause : std::uint8_t {
    cannot_read,             // the input
    longer_than_any_file,    // an input that is no regular file gave more than any file holds
    cannot_write,            // a new output, a device, or a write to any output
    cannot_replace,          // an existing file that may not be replaced
    kept,                    // the overwrite question was not answered y
    input_itself,            // the output is the input, under some name
    temporary_copy,          // the copy kept aside under $TMPDIR (path is that directory)
    partly_written,          // a rewrite failed, and so did putting the old content back
    replaced,                // the file was replaced during its rewrite, whose old content
                             // could not be written back
    stranded,                // the output holds the new text, and the file that appeared
                             // there during the run stands under another name (other)
    left,                    // a new file that failed in an append-only directory, where it stays
    standard_output_closed,  // the output is standard output, closed when the run began
    not_a_directory,         // the texts of a group go into a directory, and this is none
    device,                  // Windows: a name like a file's (nul.89t, con.) that reaches a device
  };
  Cause kind = Cause::cannot_write;
  std::string path;        // as given on the command line
  int error = 0;           // the system's error number (errno); 0 when it gave none
  std::string other = {};  // where another program's file now stands (stranded)
};

// Why a variable or folder name cannot be stored (bad_variable,
// bad_folder): told on standard error, as the message does not say it.
struct NameProblem {
  enum class Cause : std::uint8_t {
    empty,
    too_long,        // more than 8 calculator characters
    not_calculator,  // under -u: a character the calculator lacks
    not_utf8,        // under -u
    // without -u, where names are the local code page's bytes (Windows): a
    // character it has no bytes for, which -u stores
    not_in_code_page,
    // a group's variable named after its file, whose name 99 others have
    // already, with each number
    all_numbers_taken,
  };
  Cause kind = Cause::empty;
  std::string name;  // as typed, or the input's spec for a derived name
  bool derived = false;
};

// Why an argument that begins with - or / was refused (bad_option): told by
// the notes, as the message only names it.
struct OptionProblem {
  enum class Cause : std::uint8_t {
    no_such_option,        // no option has these letters: -x, -IC, a lone -
    wrong_length,          // an option's letters with more or fewer beside them: -ofoo, -icx, -i
    given_twice,           // the same option again
    second_model,          // a model option after another
    second_input,          // -ic or -ip after the input was given
    second_encoding,       // -u with -w, in either order: both name the text's encoding
    wrong_direction,       // -w with -ip, in either order: -w is for -ic alone
    against_group_output,  // a model option that another model's group output contradicts
    one_variable,          // -v or -p, for one variable, with several files into a group
  };
  Cause kind = Cause::no_such_option;
  std::string argument;  // as typed: the message names it
  std::size_t at = 0;    // where it stands among the arguments
  // The argument it clashes with: the option given first, or for -w before
  // -ip the -ip that refuses it; nothing for the first two causes.
  std::optional<std::size_t> with;
  // It looks like a request for the help: -help, -?, --hepl.
  bool asks_help = false;
};

// A text of a group that -ip came to: its variable, as folder\name shown
// safely, and the file it was written as, or kept as it was.
struct GroupText {
  std::string variable;
  std::string file;
  bool kept = false;
};

// What -ip of a group did: the texts written, those kept since the answer
// was not y, and the variables that are no text; each text in the table's
// order.
struct GroupDone {
  std::size_t written = 0;
  std::size_t kept = 0;
  std::size_t passed_over = 0;
  std::vector<GroupText> texts;
};

struct Result {
  Status status = Status::ok;
  // What the message names: the text's length (position_beyond_text), or
  // where a UTF-8 text fails (not_calculator_text); the refused argument and
  // why it was refused (bad_option); and why a file or a name failed
  // (input_not_found, output_error, bad_variable, bad_folder), which the
  // message does not name; what is wrong with a group's table
  // (unusable_group), and what -ip of a group did (ok, output_error).
  std::variant<std::monostate, unsigned, charset::Problems, FileProblem, NameProblem, OptionProblem,
               group_file::Damage, GroupDone>
      detail;

  [[nodiscard]] bool ok() const { return status == Status::ok; }
};

// The names of the statuses and causes, as the page reads them and as the
// keys of their words (words.hpp) name them; switches without a default, so
// that one added is named here too.
constexpr std::string_view name_of(Status status) {
  switch (status) {
    case Status::ok: return "ok";
    case Status::input_not_found: return "input_not_found";
    case Status::text_too_long: return "text_too_long";
    case Status::output_error: return "output_error";
    case Status::usage: return "usage";
    case Status::bad_option: return "bad_option";
    case Status::pc_options: return "pc_options";
    case Status::no_input: return "no_input";
    case Status::spec_too_long: return "spec_too_long";
    case Status::bad_variable: return "bad_variable";
    case Status::bad_folder: return "bad_folder";
    case Status::bad_position: return "bad_position";
    case Status::position_beyond_text: return "position_beyond_text";
    case Status::not_calculator_text: return "not_calculator_text";
    case Status::unusable_group: return "unusable_group";
  }
  return "";
}

constexpr std::string_view name_of(FileProblem::Cause kind) {
  using Cause = FileProblem::Cause;
  switch (kind) {
    case Cause::cannot_read: return "cannot_read";
    case Cause::longer_than_any_file: return "longer_than_any_file";
    case Cause::cannot_write: return "cannot_write";
    case Cause::cannot_replace: return "cannot_replace";
    case Cause::kept: return "kept";
    case Cause::input_itself: return "input_itself";
    case Cause::temporary_copy: return "temporary_copy";
    case Cause::partly_written: return "partly_written";
    case Cause::replaced: return "replaced";
    case Cause::stranded: return "stranded";
    case Cause::left: return "left";
    case Cause::standard_output_closed: return "standard_output_closed";
    case Cause::not_a_directory: return "not_a_directory";
    case Cause::device: return "device";
  }
  return "";
}

constexpr std::string_view name_of(NameProblem::Cause kind) {
  using Cause = NameProblem::Cause;
  switch (kind) {
    case Cause::empty: return "empty";
    case Cause::too_long: return "too_long";
    case Cause::not_calculator: return "not_calculator";
    case Cause::not_utf8: return "not_utf8";
    case Cause::not_in_code_page: return "not_in_code_page";
    case Cause::all_numbers_taken: return "all_numbers_taken";
  }
  return "";
}

constexpr std::string_view name_of(OptionProblem::Cause kind) {
  using Cause = OptionProblem::Cause;
  switch (kind) {
    case Cause::no_such_option: return "no_such_option";
    case Cause::wrong_length: return "wrong_length";
    case Cause::given_twice: return "given_twice";
    case Cause::second_model: return "second_model";
    case Cause::second_input: return "second_input";
    case Cause::second_encoding: return "second_encoding";
    case Cause::wrong_direction: return "wrong_direction";
    case Cause::against_group_output: return "against_group_output";
    case Cause::one_variable: return "one_variable";
  }
  return "";
}

// The failures by the names the program has always given them, numbered
// with gaps and without regard to their statuses. Each only makes the
// Result; report() prints it.
inline Result error() { return {Status::usage, {}}; }  // usage text
inline Result error2(OptionProblem why) { return {Status::bad_option, std::move(why)}; }
inline Result error3() { return {Status::spec_too_long, {}}; }  // file spec too long
inline Result error5() { return {Status::bad_variable, {}}; }   // bad variable name
inline Result error5(NameProblem why) { return {Status::bad_variable, std::move(why)}; }
inline Result error5b() { return {Status::bad_folder, {}}; }  // bad folder name
inline Result error5b(NameProblem why) { return {Status::bad_folder, std::move(why)}; }
inline Result error6() { return {Status::input_not_found, {}}; }  // input not found
inline Result error6(FileProblem why) { return {Status::input_not_found, std::move(why)}; }
inline Result error7() { return {Status::bad_position, {}}; }   // bad position
inline Result error8() { return {Status::no_input, {}}; }       // no input file
inline Result error10() { return {Status::output_error, {}}; }  // creating output
inline Result error10(FileProblem why) { return {Status::output_error, std::move(why)}; }
inline Result error11() { return {Status::pc_options, {}}; }  // options for PC text
inline Result error12(unsigned length) { return {Status::position_beyond_text, length}; }
inline Result error13() { return {Status::text_too_long, {}}; }  // text too long
// A UTF-8 text that cannot reach the calculator: characters it lacks, or
// bytes that are not UTF-8.
inline Result error14(charset::Problems problems) {
  return {Status::not_calculator_text, std::move(problems)};
}
// A group file without a text variable, or with a damaged table.
inline Result error15() { return {Status::unusable_group, {}}; }
inline Result error15(group_file::Damage damage) { return {Status::unusable_group, damage}; }
