// mirvex: converts PC text files to TI-89, TI-92 and TI-92 Plus text
// variable files and back.
#include <cstdio>
#include <cstring>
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
#include "help.hpp"
#include "report.hpp"
#include "settings.hpp"
#include "shown.hpp"

namespace {

// A name in the "Converting from" line, as the platform's console shows it.
void print_name(std::string_view spec, const Settings& settings,
                const cmdline::LocalCodePage& local) {
  const std::string_view name = cmdline::short_name(spec, settings.utf8, local);
  console::write_name(shown::safely(name, settings.utf8),
                      cmdline::echoed(name, settings.utf8, local));
}

// Asks before an existing output is replaced; only y or Y says yes.
bool overwrite_confirmed(console::Keyboard& keyboard) {
  std::fputs("output file already exists, overwrite? (y/n):", stdout);
  const auto key = keyboard.getch();
  const char answer = (key == 'y' || key == 'Y') ? static_cast<char>(*key) : 'n';
  std::printf("%c\n", answer);
  return answer != 'n';
}

// Whether a name reaches standard input itself, whatever it holds.
bool names_standard_input(std::string_view path) {
  return path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

// Whether a name reaches standard output itself, whatever it holds.
bool names_standard_output(std::string_view path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

// Notes on rights that the replaced file could not keep.
void note_lost(const files::LostRights& lost, const std::string& name) {
  if (lost.capabilities != 0)
    std::fprintf(stderr, "mirvex: note: '%s' is written without its file capabilities: %s\n",
                 name.c_str(), std::strerror(lost.capabilities));
  if (lost.special_bits != 0)
    std::fprintf(stderr,
                 "mirvex: note: '%s' is written without its set-user-ID, set-group-ID or sticky "
                 "bit: %s\n",
                 name.c_str(), std::strerror(lost.special_bits));
}

// The whole run, up to its result; every way out passes through here.
Result run(int argc, char** argv) {
  const bool standard_output_closed = console::prepare_streams();
  const std::vector<std::string> arguments = console::arguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const cmdline::LocalCodePage local = console::local_code_page();
  // The input that the command line finds to open is the one converted.
  std::optional<files::InputFile> input;
  FileProblem unreadable{FileProblem::Kind::cannot_read, {}, 0};
  cmdline::Parsed parsed = cmdline::parse(
      args,
      [&input, &unreadable](const std::string& path) {
        input.reset();
        if (auto opened = files::InputFile::open(path, &unreadable.error))
          input.emplace(std::move(*opened));
        else
          unreadable.path = path;
        return input.has_value();
      },
      local);
  // The output is looked at before anything is printed, even when the
  // command line is refused: when it is standard output itself, every
  // message goes to standard error instead, so none lands in the data.
  files::OutputTarget target = files::OutputTarget::look_at(
      parsed.output_known ? parsed.settings.filename2
                          : cmdline::output_named(args).value_or(std::string()));
  std::optional<int> data;  // standard output, kept for the data
  if (target.is_standard_output()) data = console::hand_standard_output_to_data();
  std::fputs("TI <--> PC text conversion v1.5 by the Mirvex developers\n", stdout);
  help::note_unused(args, parsed);
  if (parsed.result.status == Status::bad_option)
    help::answer_bad_option(std::get<std::string>(parsed.result.detail));
  if (parsed.result.status == Status::input_not_found) {
    unreadable.path = cmdline::echoed(unreadable.path, parsed.settings.utf8, local);
    return error6(std::move(unreadable));
  }
  if (!parsed.result.ok()) return parsed.result;
  Settings& settings = parsed.settings;
  help::note_names(settings);
  // A file's name as the messages echo it.
  const auto echoed = [&](const std::string& spec) {
    return cmdline::echoed(spec, settings.utf8, local);
  };

  // One keyboard, made when a key is first needed, keeps the terminal in
  // single-key mode until the last question is answered. The keys never
  // come from the text being converted: when standard input is the input,
  // they come from the terminal.
  const bool keys_from_terminal =
      input->is_standard_input() || names_standard_input(settings.filename1);
  std::optional<console::Keyboard> keyboard;
  const auto keys = [&]() -> console::Keyboard& {
    if (keyboard) return *keyboard;
    if (!keyboard.emplace(settings.utf8, keys_from_terminal).has_keys())
      std::fputs(
          "mirvex: note: standard input holds the text and there is no terminal: "
          "no key can be read\n",
          stderr);
    return *keyboard;
  };
  if (settings.ask_description)
    settings.description = editor::edit_description(keys(), settings.utf8);

  std::fputs("Converting from ", stdout);
  print_name(settings.filename1, settings, local);
  std::fputs(" to ", stdout);
  print_name(settings.filename2, settings, local);
  std::fputs("\n", stdout);

  if (target.replaces_file()) {
    // What is refused whatever the answer is not asked about.
    if (const auto refusal = target.certain_refusal(input->id()); refusal.failed())
      return output_failed(refusal, echoed(settings.filename2), true);
    if (!overwrite_confirmed(keys()))
      return error10({FileProblem::Kind::kept, echoed(settings.filename2), 0});
  }
  keyboard.reset();
  // The null device put in place of a closed standard output holds no data.
  if (standard_output_closed && names_standard_output(settings.filename2))
    return error10({FileProblem::Kind::standard_output_closed, {}, 0});
  files::Failure failure;
  const auto note_appeared = [&](const files::Failure& failed) {
    if (failed.step == files::Failure::Step::appeared)
      std::fprintf(stderr, "mirvex: note: '%s' appeared during the run and is kept\n",
                   echoed(settings.filename2).c_str());
  };
  auto output = files::OutputFile::create(target, input->id(), data.value_or(-1), failure);
  if (!output) {
    note_appeared(failure);
    return output_failed(failure, echoed(settings.filename2), target.replaces_file());
  }
  Result result = settings.direction == Direction::to_calc ? tocalc(settings, *input, *output)
                                                           : totxt(settings, *input, *output);
  note_appeared(output->failure());
  note_lost(output->lost(), echoed(settings.filename2));
  if (auto* why = std::get_if<FileProblem>(&result.detail)) why->path = echoed(why->path);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const Result result = run(argc, argv);
  const Status status = report(result);
  help::explain(result);
  return static_cast<int>(status);
}
