/*
 * Turns what a run found out into lines for standard error: notes on the input, the names and the
 * options, the reason a run failed, and what a run started from the desktop did. Most functions
 * build a key from the name of a topic, cause or kind, and words::format fills the wording under
 * that key with the values at hand. A Note passes through worded, which words it, and text, which
 * adds the command that answers it; tell then prints it and hands it to console::keep. Failures
 * take another path: tell_why asks why, which goes by the kind of problem the result holds. The
 * functions that return a string print nothing and leave that to their caller.
 */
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
#include "words.hpp"

namespace notes {

namespace {

Topic untypable_topic(shell::Hazard hazard) {
  // There is no default, so a compiler that checks enum switches can point here when a hazard is
  // added.
  switch (hazard) {
    case shell::Hazard::control: return Topic::untypable_control;
    case shell::Hazard::cmd_double_quote: return Topic::untypable_cmd_double_quote;
    case shell::Hazard::cmd_percent: return Topic::untypable_cmd_percent;
    case shell::Hazard::powershell_expands: return Topic::untypable_powershell_expands;
    case shell::Hazard::powershell_double_quote: return Topic::untypable_powershell_double_quote;
    case shell::Hazard::powershell_empty: return Topic::untypable_powershell_empty;
    case shell::Hazard::code_page: return Topic::untypable_code_page;
  }
  // Reached only by a value outside the enum; it gives the function a result on every path.
  return Topic::untypable_control;
}

}  // namespace

// What a variable passed over is, by its type's name where it has one.
std::string variable_kind(const Note& note) {
  // Keys are written with underscores, so a type named "a b" is looked up as "kind_a_b".
  std::string key = "kind_" + note.suggestion;
  std::replace(key.begin(), key.end(), ' ', '_');
  // With no type name the key is the bare "kind_", which must not count as a match even if a
  // wording stood under it.
  if (const auto kind = words::english(key); kind && !note.suggestion.empty())
    return std::string(*kind);
  // For a variable passed over, count holds the type byte and not a number of things.
  return words::format("kind_of_type", {{"type", words::hex_byte(note.count)}});
}

namespace {

// The words of the note, without the command that answers it.
std::string worded(const Note& note) {
  const auto number = [](std::size_t value) { return std::to_string(value); };
  // An option that asks for the help or the version is typable as it stands.
  const std::string command = note.kind == Topic::ask_alone
                                  ? shell::command(std::vector{note.name}, console::shell()).text
                                  : std::string();
  // Every value is offered whatever the topic, so a wording can take the ones it needs. The count
  // goes in twice, as a decimal number and as a type byte in hex, because its meaning depends on
  // the topic.
  return words::format(
      "note_" + std::string(name_of(note.kind)),
      {{"count", number(note.count)},
       {"line", number(note.line)},
       {"column", number(note.column)},
       {"name", note.name},
       {"suggestion", note.suggestion},
       {"type", words::hex_byte(note.count)},
       {"character", words::code_point(note.character)},
       {"route", std::string(words::english(console::windows_route_key()).value_or(""))},
       {"command", command},
       {"what", note.kind == Topic::not_text_variable ? variable_kind(note) : std::string()}},
      note.count);
}

}  // namespace

// Without a command the words stand alone. With one, the topic decides how it is joined: a full
// clause after a semicolon, or the bare command after a colon.
std::string text(const Note& note) {
  std::string line = worded(note);
  if (note.command.empty()) return line;
  switch (note.kind) {
    // Their words end on a way of their own.
    case Topic::c1_bytes:
    case Topic::not_utf8_text:
      return line + "; " + words::format("fixConverts", {{"command", note.command}});
    case Topic::variable_name:
    case Topic::folder_name:
      // When spelled_by is set, the command goes with that spelling of the name, so the wording
      // has to show both.
      if (!note.spelled_by.empty())
        return line + "; " +
               words::format("note_name_spelled",
                             {{"name", note.spelled_by}, {"command", note.command}});
      return line + "; " + words::format("fixTakes", {{"command", note.command}});
    default: return line + ": " + note.command;
  }
}

// The args must be the list typed was made from, because the hazard is located by its index in
// that list. Nothing comes back for a command that can be typed, and typed.untypable is read only
// after that check.
std::optional<Note> untypable(const shell::Typed& typed, std::span<const std::string> args) {
  if (typed.typable()) return std::nullopt;
  return named(untypable_topic(typed.untypable->hazard),
               shown::safely(args[typed.untypable->argument]));
}

// What is kept is the note itself, not the printed line, so its topic and values stay apart.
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
  // Without -u the stored bytes are already what the option takes. With it each byte is converted
  // by itself, and one byte may become several.
  if (!utf8) return std::string(name);
  std::string out;
  for (const char c : name) out += charset::utf8_of(static_cast<std::uint8_t>(c));
  return out;
}

// What a dropped file's run ran: its command, or where the file's name
// cannot be typed (or printed as it is), the options and the name, and why.
std::string ran(std::span<const std::string> args, const Voice& voice) {
  // The command is spelled for the current shell and also for what standard error can print, so
  // either one can make it untypable.
  const shell::Typed typed = shell::command(args, console::shell(), voice.printed(stderr));
  if (typed.typable()) return words::format("desk_ran", {{"command", typed.text}});
  const std::size_t name = typed.untypable->argument;
  std::string options;
  // Each option brings its own leading space: for "-ic", "x", "-u" with the name at index 1,
  // options becomes " -ic -u".
  for (std::size_t index = 0; index < args.size(); ++index)
    if (index != name) options += " " + args[index];
  return words::format("desk_ran_" + std::string(name_of(untypable_topic(typed.untypable->hazard))),
                       {{"options", options}, {"name", shown::safely(args[name])}});
}

std::string name_why(const Result& result, const NameProblem& why) {
  // A derived name is named by the input's spec, from which no name came.
  const std::string key =
      std::string(why.derived ? "name_derived_" : "name_") + std::string(::name_of(why.kind));
  // The status tells which name was refused; anything but bad_folder is worded as a variable name.
  const auto what =
      words::english(result.status == Status::bad_folder ? "folderWord" : "variableWord");
  return words::format(key, {{"what", std::string(what.value_or(""))}, {"name", why.name}});
}

std::string file_why(const FileProblem& why) {
  // The leading :: reaches the name_of for causes outside this namespace, not the one for topics.
  std::string line =
      words::format("file_" + std::string(::name_of(why.kind)),
                    {{"path", shown::safely(why.path)},
                     {"other", shown::safely(why.other)},
                     {"device", std::string(devices::device_named(why.path).value_or(""))}});
  // An error of 0 means the system gave no reason, as when main reports an output that was kept,
  // so the line ends here.
  if (why.error == 0) return line;
  return words::format("file_with_reason",
                       {{"problem", std::move(line)}, {"reason", std::strerror(why.error)}});
}

// Why a group's option was refused; nothing for the other refusals.
std::optional<std::string> option_why(const OptionProblem& why) {
  const std::string key = "option_" + std::string(::name_of(why.kind));
  // The lookup is also the test: a cause with no wording under its key gives nothing, and tell_why
  // then stays silent.
  if (!words::english(key)) return std::nullopt;
  return words::format(key, {{"argument", why.argument}});
}

}  // namespace

// The detail holds one kind of problem at a time, so the order of these tests does not matter. Any
// other content, such as that of a successful run, gives nothing.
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
    // An empty nearest means the character was left out, so there is nothing to put after an
    // arrow.
    if (one.nearest.empty()) {
      // What has no width is named by its code point.
      const auto first = utf8::decode_one(std::span(
          reinterpret_cast<const std::uint8_t*>(one.character.data()), one.character.size()));
      listed += words::format("desk_dropped", {{"character", words::code_point(first.character)}});
    } else {
      listed += one.character + " \u2192 " + one.nearest;
    }
  }
  // The converter stops listing at this many, so a full list is taken as one that may have been
  // cut short.
  if (replaced.size() == charset::Converted::max_replacements)
    listed += ", " + words::format("desk_and_more", {});
  return listed;
}

// Each of the three fields is an error number, with 0 for nothing lost. They are independent, so
// one output can bring up to three notes. The name is printed as given; main passes it through
// shown::safely first.
void tell_lost(const files::LostRights& lost, const std::string& name, const Voice& voice) {
  if (lost.capabilities != 0)
    tell(named(Topic::lost_capabilities, name, std::strerror(lost.capabilities)), voice);
  if (lost.special_bits != 0)
    tell(named(Topic::lost_special_bits, name, std::strerror(lost.special_bits)), voice);
  if (lost.flags != 0) {
    // Flags "a" and "b" give "a, b: " and then the system's reason, with a count of 2 for the
    // wording.
    std::string flags;
    for (const std::string& flag : lost.flag_names) flags += (flags.empty() ? "" : ", ") + flag;
    Note note = named(Topic::lost_flags, name, flags + ": " + std::strerror(lost.flags));
    note.count = lost.flag_names.size();
    tell(note, voice);
  }
}

// The order is what a reader sees before the window closes: replaced characters, what ran, and
// last the line about closing. main waits for the key only after this returns.
void tell_desk(desk::Start start, const std::string& directory, std::span<const std::string> args,
               std::span<const charset::Replacement> replaced, const Voice& voice) {
  if (!replaced.empty())
    voice.err("mirvex: note: " +
              words::format("desk_replaced", {{"replaced", replacements(replaced)}}) + "\n");
  std::string line;
  // The first two starts must be handled before ran is called: main fills args only for a dropped
  // file, and ran indexes into them. An empty directory means none was entered, so the command
  // alone is told.
  if (start == desk::Start::clicked)
    line = words::format("desk_clicked", {});
  else if (start == desk::Start::several)
    line = words::format("desk_several", {});
  else if (directory.empty())
    line = ran(args, voice);
  else
    line = words::format("desk_in",
                         {{"directory", shown::safely(directory)}, {"ran", ran(args, voice)}});
  voice.err("mirvex: note: " + line + "\n");
  voice.err("mirvex: " + words::format("desk_close", {}) + "\n");
}

// Asks what the option would do as the whole command line, whatever else was really typed beside
// it.
bool asks_alone(std::string_view option) {
  const std::string_view args[] = {option};
  return cmdline::asked(args, console::shell()) != cmdline::Asked::run;
}

// Says something only when the refused option would have worked by itself; worded then spells the
// command to type from the name stored here. The option must come as typed, so main makes it
// printable only afterwards.
void answer_bad_option(std::string_view option, const Voice& voice) {
  if (!asks_alone(option)) return;
  const std::string what = option == "--version" ? "the version" : "the help";
  tell(named(Topic::ask_alone, std::string(option), what), voice);
}

void note_unused(const cmdline::Parsed& parsed, const Voice& voice) {
  // Without -ic and -ip the advice names the file to convert.
  if (parsed.passed_over.empty() || parsed.result.status == Status::no_input) return;
  // Arguments "a" and "b" give " 'a' 'b'", each with its own leading space.
  std::string passed;
  for (const std::string& argument : parsed.passed_over)
    passed += " '" + shown::safely(argument) + "'";
  tell(named(Topic::passed_over, passed), voice);
}

// At most two notes come back, the variable's before the folder's, and none for a conversion to
// the PC, which stores no name on the calculator.
Found name_notes(const cmdline::Parsed& parsed) {
  const Settings& settings = parsed.settings;
  if (settings.direction != Direction::to_calc) return {};
  // The members are references into parsed, so nothing is copied; the table lives only within this
  // call.
  const struct {
    Topic kind;
    const std::string& name;   // as stored
    const std::string& typed;  // as shown
  } names[] = {{Topic::variable_name, settings.varname, parsed.typed_varname},
               {Topic::folder_name, settings.folname, parsed.typed_folname}};
  Found found;
  for (const auto& [kind, name, typed] : names) {
    if (names::calculator_takes_name(name)) continue;
    // The note shows the name as it was typed, but the suggestion is worked out from the stored
    // bytes and then turned back into a form the option accepts.
    found.push_back(named(kind, shown::safely(typed),
                          as_typed(names::name_the_calculator_takes(name), settings.utf8)));
  }
  return found;
}

std::string fix_text(const advisor::Fix& fix, const std::string& command) {
  using advisor::Kind;
  // How the fix reads the text: in its encoding, or the names typed as UTF-8.
  const auto read_as = [&fix]() -> std::string {
    // No encoding in the change means that only the names are read as UTF-8, which has a wording
    // of its own.
    if (!fix.change.read_as) return "Utf8Names";
    switch (*fix.change.read_as) {
      case encodings::PcEncoding::windows1252: return "Windows1252";
      case encodings::PcEncoding::utf16le:
      case encodings::PcEncoding::utf16be: return "Utf16";
      case encodings::PcEncoding::utf8: break;
    }
    return "Utf8";
  };
  std::string key;
  std::string name;
  switch (fix.kind) {
    case Kind::help: key = "fixHelp"; break;
    case Kind::direction:
      // Two cases share this kind. Replacing something already typed to turn towards the PC needs
      // no file name; otherwise the first edit's value is the file to name, or nothing when there
      // are no edits.
      if (fix.change.direction == Direction::to_pc && !fix.edits.empty() &&
          fix.edits.front().action == advisor::Edit::Action::replace) {
        key = "fixToPc";
      } else {
        key = "fixConvertFile";
        name = shown::safely(fix.edits.empty() ? "" : fix.edits.front().value);
      }
      break;
    case Kind::without:
      key = "fixWithout";
      // Options "-d" and "-p" are joined as "-d -p", with no space in front.
      for (const std::string& option : fix.change.without)
        name += (name.empty() ? "" : " ") + option;
      break;
    // Both kinds take their key from the encoding in the change, not from the kind: UTF-8 gives
    // "fixUtf8", and no encoding gives "fixUtf8Names".
    case Kind::utf8:
    case Kind::windows1252: key = "fix" + read_as(); break;
    case Kind::line_ends: key = "fixLineEnds"; break;
    case Kind::nearest:
      // An encoding is added to the key when the fix also changes how the text is read, as in
      // "fixNearestWindows1252".
      key = fix.change.read_as ? "fixNearest" + read_as() : "fixNearestCommand";
      break;
    case Kind::variable_name:
      key = "fixVariableName";
      name = fix.change.name;
      break;
    case Kind::folder_name:
      key = "fixFolderName";
      name = fix.change.name;
      break;
    case Kind::fits: key = "fixFits"; break;
  }
  // Both values are passed for every kind; name stays empty where the fix has none.
  return words::format(key, {{"name", name}, {"command", command}});
}

// The args must be the command line that was refused, since refused.with is an index into it. The
// index is checked first, and a missing or too large one leaves the other option empty.
std::optional<std::string> reason(const OptionProblem& refused,
                                  std::span<const std::string_view> args) {
  using Cause = OptionProblem::Cause;
  switch (refused.kind) {
    case Cause::given_twice:
    case Cause::second_model:
    case Cause::second_input:
    case Cause::second_encoding:
    case Cause::wrong_direction: {
      // The option it clashes with, as it stands: the one given first.
      const std::string other = refused.with && *refused.with < args.size()
                                    ? shown::safely(args[*refused.with])
                                    : std::string();
      return words::format("note_" + std::string(::name_of(refused.kind)),
                           {{"argument", shown::safely(refused.argument)}, {"other", other}});
    }
    // These causes are listed rather than left to a default, so that a new cause has to be placed
    // on one side or the other. They get no words here.
    case Cause::no_such_option:
    case Cause::wrong_length:
    case Cause::against_group_output:
    case Cause::one_variable: break;
  }
  return std::nullopt;
}

std::string no_fix() { return words::format("note_no_fix", {}); }

std::string not_a_text() { return words::format("note_not_a_text", {}); }

}  // namespace notes
