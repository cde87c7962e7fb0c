// mirvex: converts PC text files to TI-89, TI-92 and TI-92 Plus text
// variable files and back.
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "editor.hpp"
#include "files.hpp"
#include "settings.hpp"

namespace {

Status report(const cmdline::Parsed& parsed) {
  switch (parsed.status) {
    case Status::input_not_found: return error6();
    case Status::usage: return error();
    case Status::bad_option: return error2(parsed.bad_option);
    case Status::pc_options: return error11();
    case Status::no_input: return error8();
    case Status::spec_too_long: return error3();
    case Status::bad_variable: return error5();
    case Status::bad_folder: return error5b();
    case Status::bad_position: return error7();
    case Status::ok:
    case Status::text_too_long:
    case Status::output_error:
    case Status::position_beyond_text: break;  // raised by the conversions, not by the command line
  }
  return parsed.status;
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

Status run(int argc, char** argv) {
  console::prepare_streams();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The output is looked at before anything is printed: when it is standard
  // output itself, every message goes to standard error instead.
  std::optional<files::OutputTarget> target;
  if (const auto preview = cmdline::parse(args, [](const std::string&) { return true; });
      preview.status == Status::ok)
    target.emplace(files::OutputTarget::examine(preview.settings.filename2));
  std::fputs("TI <--> PC text conversion v1.5 by the Mirvex developers\n", stdout);
  // The input that the command line finds to open is the one converted.
  std::optional<files::InputFile> input;
  cmdline::Parsed parsed = cmdline::parse(args, [&input](const std::string& path) {
    input.reset();
    if (auto opened = files::InputFile::open(path)) input.emplace(std::move(*opened));
    return input.has_value();
  });
  // A complete command line has both its input and its output.
  if (parsed.status != Status::ok || !input || !target) return report(parsed);
  Settings& settings = parsed.settings;

  // One keyboard, made when a key is first needed, keeps the terminal in
  // single-key mode until the last question is answered.
  std::optional<console::Keyboard> keyboard;
  if (settings.ask_description) settings.description = editor::edit_description(keyboard.emplace());

  std::fputs("Converting from ", stdout);
  print_name(cmdline::short_name(settings.filename1));
  std::fputs(" to ", stdout);
  print_name(cmdline::short_name(settings.filename2));
  std::fputs("\n", stdout);

  if (target->replaces_file()) {
    if (!keyboard) keyboard.emplace();
    if (!overwrite_confirmed(*keyboard)) return error10();
  }
  keyboard.reset();
  return settings.direction == Direction::to_calc ? tocalc(settings, *input, *target)
                                                  : totxt(settings, *input, *target);
}

}  // namespace

int main(int argc, char** argv) { return static_cast<int>(run(argc, argv)); }
