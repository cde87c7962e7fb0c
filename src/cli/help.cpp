#include "help.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "charset.hpp"
#include "console.hpp"
#include "mirvex_version.hpp"
#include "notes.hpp"
#include "shown.hpp"

namespace help {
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

// The options that ask for the help or the version, standing alone.
bool asks_alone(std::string_view option) {
  const std::string_view args[] = {option};
  return cmdline::asked(args, console::shell()) != cmdline::Asked::run;
}

}  // namespace

void print_help(const Voice& voice) {
  const bool cmd = console::shell() == cmdline::Shell::cmd;
  voice.out("mirvex " + std::string(mirvex_version) +
            ": converts PC text files to TI-89 (and TI-89 Titanium), TI-92,\n"
            "TI-92 Plus and Voyage 200 text variables and back.\n"
            "Usage:\n"
            "  mirvex -ic FILE [-o FILE] [-f FOLDER] [-v NAME] [-p POSITION]\n"
            "                  [-8|-9|-P|-V] [-d] [-u|-w] [-l] [-t]\n"
            "  mirvex -ip FILE [-o FILE] [-u] [-l]\n"
            "Options:\n"
            "  -ic FILE    convert the PC text FILE to a calculator text variable\n"
            "  -ip FILE    convert the calculator text variable FILE to PC text\n"
            "  -o FILE     the output file (default: the variable name with .89t, .92t,\n"
            "              .9xt, .v2t or .txt, in the current directory)\n"
            "  -f FOLDER   the variable's folder on the calculator, 1 to 8 characters (main)\n"
            "  -v NAME     the variable's name, 1 to 8 characters (default: the input's\n"
            "              name up to its first dot)\n"
            "  -p POSITION the cursor position stored with the text, 1 to 65510 (1)\n"
            "  -8, -9, -P, -V\n"
            "              the model: TI-89 and TI-89 Titanium (the default), TI-92,\n"
            "              TI-92 Plus, Voyage 200\n"
            "  -d          type the 40-character description at the console\n"
            "  -u          the PC text is UTF-8 (or UTF-16 with a byte-order mark), converted\n"
            "              to and from the calculator's set\n"
            "  -w          with -ic, the PC text is Windows-1252 (Notepad's ANSI in Western\n"
            "              Europe), converted as -u converts\n"
            "  -l          the PC text's lines end in LF alone (Linux, macOS), not CR LF\n"
            "  -t          replace characters the calculator lacks by the nearest ones\n"
            "              (implies -u, unless -w)\n" +
            (cmd ? "  -h, --help  this help, alone on the command line; /? too\n"
                 : "  -h, --help  this help, alone on the command line\n") +
            "  --version   the version, alone on the command line\n"
            "Options may begin with / instead of -; -f, -v, -p, -d and -w are only for -ic.\n"
            "An existing output is replaced only when the question is answered y.\n"
            "Exit status:\n"
            "   0  converted\n"
            "   1  input file not found, or not readable\n"
            "   2  text longer than 65509 characters\n"
            "   3  error creating output file (also: the overwrite question not answered y)\n"
            "   4  no arguments: the usage printed\n"
            "   5  bad option\n"
            "   6  -d, -p, -f or -v given with -ip\n"
            "   7  no input file given\n"
            "   8  file spec longer than 78 characters\n"
            "   9  bad variable name\n"
            "  10  bad folder name\n"
            "  11  bad position\n"
            "  12  position beyond the end of the text\n"
            "  13  with -u or -w: a character the calculator lacks, or a text that is not\n"
            "      UTF-8, UTF-16 or Windows-1252\n"
            "Messages and this help go to standard output, notes to standard error.\n"
            "The manual: " +
            console::manual_location() + "\n");
}

void print_version(const Voice& voice) {
  voice.out("mirvex " + std::string(mirvex_version) +
            ": run mirvex without arguments for the usage, or see " + console::manual_location() +
            "\n");
}

void answer_bad_option(std::string_view option, const Voice& voice) {
  if (!asks_alone(option)) return;
  const std::string what = option == "--version" ? "the version" : "the help";
  notes::tell(notes::named(notes::Kind::ask_alone, std::string(option), what), voice);
}

void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 std::optional<advice::Kind> kind, const Voice& voice) {
  if (parsed.passed_over.empty()) return;
  if (parsed.result.status != Status::no_input) {
    std::string passed;
    for (const std::string& argument : parsed.passed_over)
      passed += " '" + shown::safely(argument, parsed.settings.utf8) + "'";
    notes::tell(notes::named(notes::Kind::passed_over, passed), voice);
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
    // A control character shown as '?' would name another file: no
    // command is given that would not run as it reads.
    if (shown::has_control(args[index], parsed.settings.utf8)) return;
    if (first) {
      const bool variable = kind ? *kind == advice::Kind::variable : is_calculator_file(file);
      meant.emplace_back(variable ? "-ip" : "-ic");
    }
    meant.emplace_back(args[index]);
  }
  notes::tell(
      notes::named(notes::Kind::run_instead, file, cmdline::command(meant, console::shell())),
      voice);
}

void note_names(const cmdline::Parsed& parsed, const Voice& voice) {
  const Settings& settings = parsed.settings;
  if (settings.direction != Direction::to_calc) return;
  const struct {
    const char* what;
    notes::Kind kind;
    const std::string& name;   // as stored
    const std::string& typed;  // as shown
  } names[] = {{"variable", notes::Kind::variable_name, settings.varname, parsed.typed_varname},
               {"folder", notes::Kind::folder_name, settings.folname, parsed.typed_folname}};
  for (const auto& [what, kind, name, typed] : names) {
    if (cmdline::calculator_takes_name(name)) continue;
    notes::tell(notes::named(kind, shown::safely(typed, settings.utf8),
                             as_typed(cmdline::name_the_calculator_takes(name), settings.utf8)),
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
  // As for every suggested command: none for a name shown with '?'.
  for (const std::string_view arg : args)
    if (shown::has_control(arg, true)) return;
  std::vector<std::string> command(args.begin(), args.end());
  if (args[*at][1] == 'u')
    command[*at][1] = 't';
  else
    command.insert(command.begin() + static_cast<std::ptrdiff_t>(*at) + 1,
                   std::string{args[*at][0], 't'});
  notes::tell(
      notes::named(notes::Kind::use_nearest, "", cmdline::command(command, console::shell())),
      voice);
}

}  // namespace

void explain(const Result& result, std::span<const std::string_view> args,
             const cmdline::Reading& reading, const Voice& voice) {
  notes::tell_why(result, reading.utf8_at.has_value(), voice);
  if (const auto* problems = std::get_if<charset::Problems>(&result.detail))
    suggest_nearest(*problems, args, reading, voice);
}

}  // namespace help
