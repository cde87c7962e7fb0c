#include "notes.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charset.hpp"
#include "console.hpp"
#include "devices.hpp"
#include "files.hpp"
#include "names.hpp"
#include "shell.hpp"
#include "shown.hpp"
#include "utf8.hpp"
#include "voice.hpp"

namespace notes {

namespace {

// Why an argument cannot be typed, after "the argument 'X' " (or "a name
// that "); nothing for a topic of another kind.
std::string_view untypable_why(Topic kind) {
  switch (kind) {
    case Topic::untypable_control: return "holds a control character, which cannot be typed";
    case Topic::untypable_cmd_double_quote:
      return "cannot be typed safely into cmd, where its \" ends the quotes";
    case Topic::untypable_cmd_percent:
      return "cannot be typed safely into cmd, which expands %NAME% even inside quotes";
    case Topic::untypable_powershell_expands:
      return "cannot be typed safely into PowerShell, which expands $ and ` even inside quotes";
    case Topic::untypable_powershell_double_quote:
      return "cannot be typed safely into PowerShell, which takes a curly quote for \"";
    case Topic::untypable_powershell_empty:
      return "cannot be typed into PowerShell, which drops an empty argument";
    default: return "";
  }
}

Topic untypable_topic(shell::Hazard hazard) {
  switch (hazard) {
    case shell::Hazard::control: return Topic::untypable_control;
    case shell::Hazard::cmd_double_quote: return Topic::untypable_cmd_double_quote;
    case shell::Hazard::cmd_percent: return Topic::untypable_cmd_percent;
    case shell::Hazard::powershell_expands: return Topic::untypable_powershell_expands;
    case shell::Hazard::powershell_double_quote: return Topic::untypable_powershell_double_quote;
    case shell::Hazard::powershell_empty: return Topic::untypable_powershell_empty;
  }
  return Topic::untypable_control;
}

// The words of the note, without the command that answers it.
std::string words(const Note& note) {
  const auto number = [](std::size_t value) { return std::to_string(value); };
  const bool one = note.count == 1;
  switch (note.kind) {
    case Topic::lone_line_feeds:
      return "the lines of this text end in LF alone and become one calculator line; -l keeps them";
    case Topic::mixed_line_ends:
      return "this text mixes CR LF and LF line ends; line " + number(note.line) +
             " is the first to end in LF alone, which joins the next line; -l keeps such lines";
    case Topic::utf8_copied:
      return "this text holds UTF-8 characters, copied byte for byte; -u converts them";
    case Topic::c1_bytes:
      return std::string(
                 "this text holds bytes 0x80 to 0x9F outside UTF-8, which the calculator shows "
                 "as Greek letters and symbols; a Windows text converts with -w, or is ") +
             console::windows_text_route();
    case Topic::replaced:
      return number(note.count) + (one ? " character" : " characters") +
             " without a calculator equivalent " + (one ? "was" : "were") + " replaced by " +
             (one ? "its" : "their") + " nearest, " + (one ? "at" : "the first at") + " line " +
             number(note.line) + ", column " + number(note.column);
    case Topic::not_utf8_text:
      return std::string(
                 "this text does not look like UTF-8; a Windows text converts with -w, or is ") +
             console::windows_text_route();
    case Topic::too_short:
      return "this file of " + number(note.count) + (one ? " byte" : " bytes") +
             " is shorter than a variable file can be; its bytes after offset 90 were copied";
    case Topic::no_signature:
      return "this file has no **TI89**, **TI92**, **TI92P* or **V200** signature; its bytes after "
             "offset 90 were copied";
    case Topic::variables:
      return "this file holds " + number(note.count) +
             " variables, not one: a group or backup file";
    case Topic::type: {
      char type[8];
      std::snprintf(type, sizeof type, "0x%02zX", note.count);
      return std::string("this variable is of type ") + type + ", not 0x0B text";
    }
    case Topic::sizes:
      return "the size fields of this file disagree with its length of " + number(note.count) +
             " bytes";
    case Topic::unterminated:
      return "the text runs to the end of the file without its zero terminator";
    case Topic::checksum: return "the checksum of this file does not match its bytes";
    case Topic::high_bytes:
      return "this text holds bytes above 0x7F, copied byte for byte; -u writes them as UTF-8";
    case Topic::variable_name:
    case Topic::folder_name:
      return std::string("the calculator may refuse the ") +
             (note.kind == Topic::folder_name ? "folder" : "variable") + " name '" + note.name +
             "': it takes letters, digits and _, and no digit first; stored as given";
    case Topic::appeared: return "'" + note.name + "' appeared during the run and is kept";
    case Topic::no_keys:
      return "standard input holds the text and there is no terminal: no key can be read";
    case Topic::passed_over: return "passed over, one file a run:" + note.name;
    case Topic::run_instead: return "to convert " + note.name + ", run: " + note.suggestion;
    case Topic::utf16_without_u:
      return "this text is UTF-16 (a byte-order mark " + note.name + " starts it): run with -u";
    case Topic::utf8_read_as_windows1252:
      return "this text holds UTF-8 characters, read byte for byte as Windows-1252; -u reads UTF-8";
    case Topic::lost_capabilities:
      return "'" + note.name + "' is written without its file capabilities: " + note.suggestion;
    case Topic::lost_special_bits:
      return "'" + note.name +
             "' is written without its set-user-ID, set-group-ID or sticky bit: " + note.suggestion;
    case Topic::lost_flags:
      return "'" + note.name + "' is written without its file " + (one ? "flag " : "flags ") +
             note.suggestion;
    case Topic::use_nearest:
      return "-t replaces them by their nearest characters: " + note.suggestion;
    case Topic::ask_alone:
      // An option that asks for the help or the version is typable as it stands.
      return "for " + note.suggestion + ", run " + note.name +
             " alone: " + shell::command(std::vector{note.name}, console::shell()).text;
    case Topic::not_text_variable: {
      if (note.suggestion.empty()) {
        char type[8];
        std::snprintf(type, sizeof type, "0x%02zX", note.count);
        return "'" + note.name + "' is a variable of type " + type + ", not a text: passed over";
      }
      // A mass noun takes no article.
      const char first = note.suggestion.front();
      const std::string article = note.suggestion == "data" ? ""
                                  : std::string_view("aeiou").find(first) != std::string_view::npos
                                      ? "an "
                                      : "a ";
      return "'" + note.name + "' is " + article + note.suggestion + ", not a text: passed over";
    }
    case Topic::variable_sizes:
      return "the size field of '" + note.name + "' disagrees with its data of " +
             number(note.count) + (one ? " byte" : " bytes");
    case Topic::variable_unterminated:
      return "the text of '" + note.name +
             "' runs to the end of its data without its zero terminator";
    case Topic::variable_checksum:
      return "the checksum of '" + note.name + "' does not match its bytes";
    case Topic::group_names: return "the variables of the group:" + note.name;
    case Topic::group_failed: return "nothing is written, as these files fail:" + note.name;
    case Topic::untypable_control:
    case Topic::untypable_cmd_double_quote:
    case Topic::untypable_cmd_percent:
    case Topic::untypable_powershell_expands:
    case Topic::untypable_powershell_double_quote:
    case Topic::untypable_powershell_empty:
      return "the argument '" + note.name + "' " + std::string(untypable_why(note.kind)) +
             ": no command is suggested";
  }
  return "";
}

}  // namespace

std::string text(const Note& note) {
  std::string line = words(note);
  if (note.command.empty()) return line;
  switch (note.kind) {
    // Their words end on a way of their own.
    case Topic::c1_bytes:
    case Topic::not_utf8_text: return line + "; this one converts it: " + note.command;
    case Topic::variable_name:
    case Topic::folder_name: return line + "; with one it takes: " + note.command;
    default: return line + ": " + note.command;
  }
}

std::optional<Note> untypable(const shell::Typed& typed, std::span<const std::string> args) {
  if (typed.typable()) return std::nullopt;
  return named(untypable_topic(typed.untypable->hazard),
               shown::safely(args[typed.untypable->argument]));
}

void tell(const Note& note, const Voice& voice) {
  voice.err("mirvex: note: " + text(note) + "\n");
  console::keep(note);
}

void tell(const Found& found, const Voice& voice) {
  for (const Note& note : found) tell(note, voice);
}

namespace {

// A stored name as -v or -f would take it back: under -u the calculator's
// bytes in UTF-8, otherwise the bytes themselves.
std::string as_typed(std::string_view name, bool utf8) {
  if (!utf8) return std::string(name);
  std::string out;
  for (const char c : name) out += charset::utf8_of(static_cast<std::uint8_t>(c));
  return out;
}

// What a dropped file's run ran: its command, or where the file's name
// cannot be typed, the options and the name, and why it cannot.
std::string ran(std::span<const std::string> args) {
  const shell::Typed typed = shell::command(args, console::shell());
  if (typed.typable()) return "this ran: " + typed.text;
  const std::size_t name = typed.untypable->argument;
  std::string options;
  for (std::size_t index = 0; index < args.size(); ++index)
    if (index != name) options += " " + args[index];
  return "this ran mirvex" + options + " on '" + shown::safely(args[name]) + "', a name that " +
         std::string(untypable_why(untypable_topic(typed.untypable->hazard)));
}

std::string name_why(const Result& result, const NameProblem& why) {
  if (why.kind == NameProblem::Cause::all_numbers_taken)
    return "the variable of '" + why.name +
           "' would have the name of 99 others of the group, with every number: rename files";
  if (why.derived)
    // The input's spec, from which no name came.
    return std::string(why.kind == NameProblem::Cause::empty
                           ? "no variable name comes"
                           : "no variable name the calculator can store comes") +
           " from '" + why.name + "': give one with -v";
  const char* what = result.status == Status::bad_folder ? "folder" : "variable";
  std::string line = std::string("the ") + what + " name";
  switch (why.kind) {
    case NameProblem::Cause::empty: line += " is empty"; break;
    case NameProblem::Cause::too_long:
      line += " '" + why.name + "' is longer than 8 characters";
      break;
    case NameProblem::Cause::not_calculator:
      line += " '" + why.name + "' holds a character the calculator lacks";
      break;
    case NameProblem::Cause::not_utf8: line += " '" + why.name + "' is not UTF-8"; break;
    case NameProblem::Cause::not_in_code_page:
      line += " '" + why.name + "' has no form in the ANSI code page; -u stores it";
      break;
    case NameProblem::Cause::all_numbers_taken: break;
  }
  return line;
}

std::string file_why(const FileProblem& why) {
  const std::string path = shown::safely(why.path);
  std::string line;
  switch (why.kind) {
    case FileProblem::Cause::cannot_read: line = "cannot read '" + path + "'"; break;
    case FileProblem::Cause::longer_than_any_file:
      line = "'" + path + "' is longer than any variable or group file";
      break;
    case FileProblem::Cause::cannot_write: line = "cannot write '" + path + "'"; break;
    case FileProblem::Cause::cannot_replace: line = "cannot replace '" + path + "'"; break;
    case FileProblem::Cause::kept: line = "'" + path + "' is kept: the answer was not y"; break;
    case FileProblem::Cause::input_itself: line = "'" + path + "' is the input itself"; break;
    case FileProblem::Cause::temporary_copy:
      line = "cannot write the temporary copy in '" + path + "'";
      break;
    case FileProblem::Cause::partly_written:
      line = "'" + path + "' holds part of the new text: the old text could not be written back";
      break;
    case FileProblem::Cause::replaced:
      line = "'" + path +
             "' was replaced during its write: the file it was holds part of the new text, and "
             "its old text could not be written back";
      break;
    case FileProblem::Cause::stranded:
      line = "'" + path + "' holds the new text; the file that appeared there during the run is '" +
             shown::safely(why.other) + "' now, as it could not be put back";
      break;
    case FileProblem::Cause::left:
      line = "'" + path +
             "' stays with part of the text in its append-only directory; writing it failed";
      break;
    case FileProblem::Cause::standard_output_closed: line = "standard output is closed"; break;
    case FileProblem::Cause::not_a_directory:
      line = "'" + path + "' is not a directory: the texts of a group go into one";
      break;
    case FileProblem::Cause::device:
      line = "'" + path + "' names the device " + devices::device_named(why.path).value_or("") +
             ", not a file";
      break;
  }
  if (why.error != 0) line += std::string(": ") + std::strerror(why.error);
  return line;
}

}  // namespace

// Why a group's option was refused; nothing for the other refusals.
std::optional<std::string> option_why(const OptionProblem& why) {
  switch (why.kind) {
    case OptionProblem::Cause::against_group_output:
      return why.argument +
             " names another model than the extension of the output, which makes a group of "
             "that model: give none";
    case OptionProblem::Cause::one_variable:
      return why.argument +
             " is for one variable, and the group holds one for each file, named after it";
    default: break;
  }
  return std::nullopt;
}

std::optional<std::string> why(const Result& result) {
  if (const auto* name = std::get_if<NameProblem>(&result.detail)) return name_why(result, *name);
  if (const auto* file = std::get_if<FileProblem>(&result.detail)) return file_why(*file);
  if (const auto* option = std::get_if<OptionProblem>(&result.detail)) return option_why(*option);
  return std::nullopt;
}

void tell_why(const Result& result, const Voice& voice) {
  if (const auto line = why(result)) voice.err("mirvex: " + *line + "\n");
}

std::string replacements(std::span<const charset::Replacement> replaced) {
  std::string listed;
  for (const charset::Replacement& one : replaced) {
    if (!listed.empty()) listed += ", ";
    if (one.nearest.empty()) {
      // What has no width is named by its code point.
      const auto first = utf8::decode_one(std::span(
          reinterpret_cast<const std::uint8_t*>(one.character.data()), one.character.size()));
      char code[16];
      std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(first.character));
      listed += std::string(code) + " dropped";
    } else {
      listed += one.character + " \u2192 " + one.nearest;
    }
  }
  if (replaced.size() == charset::Converted::max_replacements) listed += ", and more";
  return listed;
}

void tell_lost(const files::LostRights& lost, const std::string& name, const Voice& voice) {
  if (lost.capabilities != 0)
    tell(named(Topic::lost_capabilities, name, std::strerror(lost.capabilities)), voice);
  if (lost.special_bits != 0)
    tell(named(Topic::lost_special_bits, name, std::strerror(lost.special_bits)), voice);
  if (lost.flags != 0) {
    std::string flags;
    for (const std::string& flag : lost.flag_names) flags += (flags.empty() ? "" : ", ") + flag;
    Note note = named(Topic::lost_flags, name, flags + ": " + std::strerror(lost.flags));
    note.count = lost.flag_names.size();
    tell(note, voice);
  }
}

void tell_desk(desk::Start start, const std::string& directory, std::span<const std::string> args,
               std::span<const charset::Replacement> replaced, const Voice& voice) {
  if (!replaced.empty()) voice.err("mirvex: note: -t replaced " + replacements(replaced) + "\n");
  if (start == desk::Start::clicked)
    voice.err(
        "mirvex: note: mirvex runs in a Command Prompt (see README.txt), or drop a file onto "
        "mirvex.exe; the page mirvex.html beside it converts in the browser and needs none\n");
  else if (start == desk::Start::several)
    voice.err("mirvex: note: mirvex converts one file a run: drop one file at a time\n");
  else
    voice.err(
        "mirvex: note: " + (directory.empty() ? "" : "in " + shown::safely(directory) + ", ") +
        ran(args) + "\n");
  voice.err("mirvex: press a key to close this window\n");
}

bool asks_alone(std::string_view option) {
  const std::string_view args[] = {option};
  return cmdline::asked(args, console::shell()) != cmdline::Asked::run;
}

void answer_bad_option(std::string_view option, const Voice& voice) {
  if (!asks_alone(option)) return;
  const std::string what = option == "--version" ? "the version" : "the help";
  tell(named(Topic::ask_alone, std::string(option), what), voice);
}

void note_unused(const cmdline::Parsed& parsed, const Voice& voice) {
  // Without -ic and -ip the advice names the file to convert.
  if (parsed.passed_over.empty() || parsed.result.status == Status::no_input) return;
  std::string passed;
  for (const std::string& argument : parsed.passed_over)
    passed += " '" + shown::safely(argument) + "'";
  tell(named(Topic::passed_over, passed), voice);
}

Found name_notes(const cmdline::Parsed& parsed) {
  const Settings& settings = parsed.settings;
  if (settings.direction != Direction::to_calc) return {};
  const struct {
    Topic kind;
    const std::string& name;   // as stored
    const std::string& typed;  // as shown
  } names[] = {{Topic::variable_name, settings.varname, parsed.typed_varname},
               {Topic::folder_name, settings.folname, parsed.typed_folname}};
  Found found;
  for (const auto& [kind, name, typed] : names) {
    if (names::calculator_takes_name(name)) continue;
    found.push_back(named(kind, shown::safely(typed),
                          as_typed(names::name_the_calculator_takes(name), settings.utf8)));
  }
  return found;
}

std::string fix_text(const advisor::Fix& fix, const std::string& command) {
  using advisor::Kind;
  // How the fix reads the text: in its encoding, or the names typed as UTF-8.
  const auto read = [&fix](std::string_view option) {
    if (!fix.change.read_as) return std::string(option) + " reads the names typed as UTF-8";
    const char* name = "UTF-8";
    if (*fix.change.read_as == encodings::PcEncoding::windows1252) name = "Windows-1252";
    if (*fix.change.read_as == encodings::PcEncoding::utf16le ||
        *fix.change.read_as == encodings::PcEncoding::utf16be)
      name = "UTF-16";
    return std::string("this text is ") + name + ", which " + std::string(option) + " reads";
  };
  switch (fix.kind) {
    case Kind::help: return "for the options, run: " + command;
    case Kind::direction:
      if (fix.change.direction == Direction::to_pc && !fix.edits.empty() &&
          fix.edits.front().action == advisor::Edit::Action::replace)
        return "this file is a calculator variable, which -ip reads: " + command;
      return "to convert " + shown::safely(fix.edits.empty() ? "" : fix.edits.front().value) +
             ", run: " + command;
    case Kind::without: {
      std::string left;
      for (const std::string& option : fix.change.without)
        left += (left.empty() ? "" : " ") + option;
      return "without " + left + ", it converts: " + command;
    }
    case Kind::utf8: return read("-u") + ": " + command;
    case Kind::windows1252: return read("-w") + ": " + command;
    case Kind::line_ends: return "-l keeps the lines that end in LF alone: " + command;
    case Kind::nearest:
      if (fix.change.read_as)
        return read(*fix.change.read_as == encodings::PcEncoding::windows1252 ? "-w" : "-u") +
               ", and -t replaces what the calculator lacks by its nearest characters: " + command;
      return "-t replaces them by their nearest characters: " + command;
    case Kind::variable_name:
    case Kind::folder_name:
      return std::string("the calculator takes the ") +
             (fix.kind == Kind::folder_name ? "folder" : "variable") + " name '" + fix.change.name +
             "': " + command;
    case Kind::fits: return "a file spec of 78 characters fits: " + command;
  }
  return command;
}

std::optional<std::string> reason(const OptionProblem& refused) {
  switch (refused.kind) {
    case OptionProblem::Cause::second_encoding:
      return "-u and -w both name the text's encoding: give one of them";
    case OptionProblem::Cause::wrong_direction: return "-w is for -ic alone";
    case OptionProblem::Cause::no_such_option:
    case OptionProblem::Cause::wrong_length:
    case OptionProblem::Cause::given_twice:
    case OptionProblem::Cause::against_group_output:
    case OptionProblem::Cause::one_variable:
    case OptionProblem::Cause::second_model:
    case OptionProblem::Cause::second_input: break;
  }
  return std::nullopt;
}

std::string no_fix() { return "no fix was found that converts this text"; }

std::string not_a_text() {
  return "this file does not look like a text: its first bytes hold NUL or control characters";
}
}  // namespace notes
