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
#include "voice.hpp"
#include "words.hpp"

namespace notes {

namespace {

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

}  // namespace

// What a variable passed over is, by its type's name where it has one.
std::string variable_kind(const Note& note) {
  std::string key = "kind_" + note.suggestion;
  std::replace(key.begin(), key.end(), ' ', '_');
  if (const auto kind = words::english(key); kind && !note.suggestion.empty())
    return std::string(*kind);
  return words::format("kind_of_type", {{"type", words::hex_byte(note.count)}});
}

std::string text(const Note& note) {
  const auto number = [](std::size_t value) { return std::to_string(value); };
  // An option that asks for the help or the version is typable as it stands.
  const std::string command = note.kind == Topic::ask_alone
                                  ? shell::command(std::vector{note.name}, console::shell()).text
                                  : std::string();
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

// By its name, for a file whose bytes cannot be read: a calculator file is
// converted to PC text; anything else is taken for PC text.
bool is_calculator_file(std::string_view name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".89t" || extension == ".92t" || extension == ".9xt" || extension == ".v2t";
}

// A note of kind with the command that runs args, as the console's shell
// types it; where it cannot be typed as printed, the note that says which
// argument cannot, in its place.
Note with_command(Topic kind, std::string name, std::span<const std::string> args) {
  const shell::Typed typed = shell::command(args, console::shell());
  if (const auto& refused = typed.untypable)
    return named(untypable_topic(refused->hazard), shown::safely(args[refused->argument]));
  return named(kind, std::move(name), typed.text);
}

// The options that ask for the help or the version, standing alone.
bool asks_alone(std::string_view option) {
  const std::string_view args[] = {option};
  return cmdline::asked(args, console::shell()) != cmdline::Asked::run;
}

// What a dropped file's run ran: its command, or where the file's name
// cannot be typed, the options and the name, and why it cannot.
std::string ran(std::span<const std::string> args) {
  const shell::Typed typed = shell::command(args, console::shell());
  if (typed.typable()) return words::format("desk_ran", {{"command", typed.text}});
  const std::size_t name = typed.untypable->argument;
  std::string options;
  for (std::size_t index = 0; index < args.size(); ++index)
    if (index != name) options += " " + args[index];
  return words::format("desk_ran_" + std::string(name_of(untypable_topic(typed.untypable->hazard))),
                       {{"options", options}, {"name", shown::safely(args[name])}});
}

std::string name_why(const Result& result, const NameProblem& why) {
  // A derived name is named by the input's spec, from which no name came.
  const std::string key =
      std::string(why.derived ? "name_derived_" : "name_") + std::string(::name_of(why.kind));
  const auto what =
      words::english(result.status == Status::bad_folder ? "folderWord" : "variableWord");
  return words::format(key, {{"what", std::string(what.value_or(""))}, {"name", why.name}});
}

std::string file_why(const FileProblem& why) {
  std::string line =
      words::format("file_" + std::string(::name_of(why.kind)),
                    {{"path", shown::safely(why.path)},
                     {"other", shown::safely(why.other)},
                     {"device", std::string(devices::device_named(why.path).value_or(""))}});
  if (why.error == 0) return line;
  return words::format("file_with_reason",
                       {{"problem", std::move(line)}, {"reason", std::strerror(why.error)}});
}

// Why a group's option was refused; nothing for the other refusals.
std::optional<std::string> option_why(const OptionProblem& why) {
  const std::string key = "option_" + std::string(::name_of(why.kind));
  if (!words::english(key)) return std::nullopt;
  return words::format(key, {{"argument", why.argument}});
}

}  // namespace

std::optional<std::string> why(const Result& result) {
  if (const auto* name = std::get_if<NameProblem>(&result.detail)) return name_why(result, *name);
  if (const auto* file = std::get_if<FileProblem>(&result.detail)) return file_why(*file);
  if (const auto* option = std::get_if<OptionProblem>(&result.detail)) return option_why(*option);
  return std::nullopt;
}

void tell_why(const Result& result, const Voice& voice) {
  if (const auto line = why(result)) voice.err("mirvex: " + *line + "\n");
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
               const Voice& voice) {
  std::string line;
  if (start == desk::Start::clicked)
    line = words::format("desk_clicked", {});
  else if (start == desk::Start::several)
    line = words::format("desk_several", {});
  else if (directory.empty())
    line = ran(args);
  else
    line = words::format("desk_in", {{"directory", shown::safely(directory)}, {"ran", ran(args)}});
  voice.err("mirvex: note: " + line + "\n");
  voice.err("mirvex: " + words::format("desk_close", {}) + "\n");
}

void answer_bad_option(std::string_view option, const Voice& voice) {
  if (!asks_alone(option)) return;
  const std::string what = option == "--version" ? "the version" : "the help";
  tell(named(Topic::ask_alone, std::string(option), what), voice);
}

void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 std::optional<advice::Content> kind, const Voice& voice) {
  if (parsed.passed_over.empty()) return;
  if (parsed.result.status != Status::no_input) {
    std::string passed;
    for (const std::string& argument : parsed.passed_over)
      passed += " '" + shown::safely(argument) + "'";
    tell(named(Topic::passed_over, passed), voice);
    return;
  }
  // No -ic and no -ip: the first file is the one to convert, where it
  // stands, and the other options stay; further files are left out, one
  // file a run.
  const std::string& file = parsed.passed_over.front();
  std::vector<std::string> meant;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const bool first = index == parsed.passed_over_at.front();
    if (!first && std::find(parsed.passed_over_at.begin(), parsed.passed_over_at.end(), index) !=
                      parsed.passed_over_at.end())
      continue;
    if (first) {
      const bool variable = kind ? *kind == advice::Content::variable : is_calculator_file(file);
      meant.emplace_back(variable ? "-ip" : "-ic");
    }
    meant.emplace_back(args[index]);
  }
  tell(with_command(Topic::run_instead, file, meant), voice);
}

void note_names(const cmdline::Parsed& parsed, const Voice& voice) {
  const Settings& settings = parsed.settings;
  if (settings.direction != Direction::to_calc) return;
  const struct {
    const char* what;
    Topic kind;
    const std::string& name;   // as stored
    const std::string& typed;  // as shown
  } names[] = {{"variable", Topic::variable_name, settings.varname, parsed.typed_varname},
               {"folder", Topic::folder_name, settings.folname, parsed.typed_folname}};
  for (const auto& [what, kind, name, typed] : names) {
    if (names::calculator_takes_name(name)) continue;
    tell(named(kind, shown::safely(typed),
               as_typed(names::name_the_calculator_takes(name), settings.utf8)),
         voice);
  }
}

namespace {

// A text refused under -u or -w only for characters the calculator lacks:
// the same command with -t in place of the -u, or beside the -w, converts it.
void suggest_nearest(const charset::Problems& problems, std::span<const std::string_view> args,
                     const cmdline::Reading& reading, const Voice& voice) {
  const auto at = reading.utf8_at;
  if (problems.undecodable != 0 || !at || args[*at][1] == 't') return;
  std::vector<std::string> command(args.begin(), args.end());
  if (args[*at][1] == 'u')
    command[*at][1] = 't';
  else
    command.insert(command.begin() + static_cast<std::ptrdiff_t>(*at) + 1,
                   std::string{args[*at][0], 't'});
  tell(with_command(Topic::use_nearest, "", command), voice);
}

}  // namespace

void explain(const Result& result, std::span<const std::string_view> args,
             const cmdline::Reading& reading, const Voice& voice) {
  tell_why(result, voice);
  if (const auto* problems = std::get_if<charset::Problems>(&result.detail))
    suggest_nearest(*problems, args, reading, voice);
}

}  // namespace notes
