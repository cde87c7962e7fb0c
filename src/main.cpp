// mirvex: converts PC text files to TI-89, TI-92 and TI-92 Plus text
// variable files and back.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "editor.hpp"
#include "files.hpp"
#include "mirvex_version.hpp"
#include "report.hpp"
#include "settings.hpp"

namespace {

// One line on standard error for those who ask as other tools are asked;
// standard output and the status stay those of a bad option.
void hint_at_help(std::string_view option) {
  if (option != "--help" && option != "-h" && option != "--version") return;
  std::fprintf(stderr, "mirvex %s: run mirvex without arguments for the usage, or see man mirvex\n",
               std::string(mirvex_version).c_str());
}

// A run converts one file; the names it did not use are said once.
void note_passed_over(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  std::string line = "mirvex: note: passed over, one file a run:";
  for (const std::string& argument : arguments) line += " '" + argument + "'";
  std::fprintf(stderr, "%s\n", line.c_str());
}

void print_name(std::string_view name) { std::fwrite(name.data(), 1, name.size(), stdout); }

// Asks before an existing output is replaced; only y or Y says yes.
bool overwrite_confirmed(console::Keyboard& keyboard) {
  std::fputs("output file already exists, overwrite? (y/n):", stdout);
  const auto key = keyboard.getch();
  const char answer = (key == 'y' || key == 'Y') ? static_cast<char>(*key) : 'n';
  std::printf("%c\n", answer);
  return answer != 'n';
}

// The whole run, up to its result; every way out passes through here.
Result run(int argc, char** argv) {
  console::prepare_streams();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The input that the command line finds to open is the one converted.
  std::optional<files::InputFile> input;
  cmdline::Parsed parsed = cmdline::parse(args, [&input](const std::string& path) {
    input.reset();
    if (auto opened = files::InputFile::open(path)) input.emplace(std::move(*opened));
    return input.has_value();
  });
  // The output is looked at before anything is printed, even when only the
  // input failed to open: when it is standard output itself, every message
  // goes to standard error instead.
  files::OutputTarget target =
      files::OutputTarget::examine(parsed.output_known ? parsed.settings.filename2 : std::string());
  std::fputs("TI <--> PC text conversion v1.5 by the Mirvex developers\n", stdout);
  note_passed_over(parsed.passed_over);
  if (parsed.result.status == Status::bad_option)
    hint_at_help(std::get<std::string>(parsed.result.detail));
  if (!parsed.result.ok()) return parsed.result;
  Settings& settings = parsed.settings;

  // One keyboard, made when a key is first needed, keeps the terminal in
  // single-key mode until the last question is answered.
  std::optional<console::Keyboard> keyboard;
  if (settings.ask_description)
    settings.description = editor::edit_description(keyboard.emplace(), settings.utf8);

  std::fputs("Converting from ", stdout);
  print_name(cmdline::short_name(settings.filename1, settings.utf8));
  std::fputs(" to ", stdout);
  print_name(cmdline::short_name(settings.filename2, settings.utf8));
  std::fputs("\n", stdout);

  if (target.replaces_file()) {
    if (!keyboard) keyboard.emplace();
    if (!overwrite_confirmed(*keyboard)) return error10();
  }
  keyboard.reset();
  return settings.direction == Direction::to_calc ? tocalc(settings, *input, target)
                                                  : totxt(settings, *input, target);
}

}  // namespace

int main(int argc, char** argv) { return static_cast<int>(report(run(argc, argv))); }
