// mirvex: converts PC text files to TI-89, TI-92 and TI-92 Plus text
// variable files and back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "advice.hpp"
#include "advise.hpp"
#include "cmdline.hpp"
#include "console.hpp"
#include "conversion.hpp"
#include "convert.hpp"
#include "desk.hpp"
#include "editor.hpp"
#include "files.hpp"
#include "help.hpp"
#include "notes.hpp"
#include "report.hpp"
#include "settings.hpp"
#include "shown.hpp"
#include "varfile.hpp"
#include "voice.hpp"

namespace {

// Asks before an existing output is replaced; only y or Y says yes.
bool overwrite_confirmed(console::Keyboard& keyboard) {
  std::fputs("output file already exists, overwrite? (y/n):", stdout);
  const auto key = keyboard.getch();
  const char answer = (key == 'y' || key == 'Y') ? static_cast<char>(*key) : 'n';
  std::printf("%c\n", answer);
  return answer != 'n';
}

// Notes on rights that the replaced file could not keep.
void note_lost(const files::LostRights& lost, const std::string& name, const Voice& voice) {
  if (lost.capabilities != 0)
    notes::tell(
        notes::named(notes::Topic::lost_capabilities, name, std::strerror(lost.capabilities)),
        voice);
  if (lost.special_bits != 0)
    notes::tell(
        notes::named(notes::Topic::lost_special_bits, name, std::strerror(lost.special_bits)),
        voice);
}

// The command line as read, and the input it found to open, which is the
// one converted.
struct Given {
  cmdline::Parsed parsed;
  std::optional<files::InputFile> input;
  FileProblem unreadable{FileProblem::Cause::cannot_read, {}, 0};
};

Given read_command_line(std::span<const std::string_view> args,
                        const cmdline::LocalCodePage& local) {
  Given given;
  given.parsed = cmdline::parse(
      args,
      [&given](const std::string& path) {
        given.input.reset();
        if (auto opened = files::InputFile::open(path, &given.unreadable.error))
          given.input.emplace(std::move(*opened));
        else
          given.unreadable.path = path;
        return given.input.has_value();
      },
      local);
  return given;
}

// The whole run, up to its result; every way out passes through here.
Result run(std::span<const std::string_view> args, Given& given,
           const cmdline::LocalCodePage& local, const Voice& voice, Adviser& adviser,
           bool standard_output_closed) {
  cmdline::Parsed& parsed = given.parsed;
  std::optional<files::InputFile>& input = given.input;
  // The output is looked at before anything is printed, even when the
  // command line is refused: when it is standard output itself, every
  // message goes to standard error instead, so none lands in the data.
  files::OutputTarget target = files::OutputTarget::look_at(
      parsed.output_known ? parsed.settings.filename2
                          : cmdline::output_named(parsed.reading, args).value_or(std::string()));
  std::optional<int> data;  // standard output, kept for the data
  if (target.is_standard_output()) data = console::hand_standard_output_to_data();
  std::fputs("TI <--> PC text conversion v1.5 by the Mirvex developers\n", stdout);
  switch (cmdline::asked(parsed.reading, args, console::shell())) {
    case cmdline::Asked::help: help::print_help(voice); return {};
    case cmdline::Asked::version: help::print_version(voice); return {};
    case cmdline::Asked::run: break;
  }
  notes::note_unused(parsed, voice);
  if (parsed.result.status == Status::bad_option) {
    auto& bad = std::get<std::string>(parsed.result.detail);
    notes::answer_bad_option(bad, voice);
    bad = shown::safely(bad, parsed.settings.utf8);
  }
  if (parsed.result.status == Status::input_not_found) return error6(std::move(given.unreadable));
  if (!parsed.result.ok()) return parsed.result;
  Settings& settings = parsed.settings;

  // One keyboard, made when a key is first needed, keeps the terminal in
  // single-key mode until the last question is answered. The keys never
  // come from the text being converted: when standard input is the input,
  // they come from the terminal.
  const bool keys_from_terminal =
      input->is_standard_input() || files::names_standard_input(settings.filename1);
  std::optional<console::Keyboard> keyboard;
  const auto keys = [&]() -> console::Keyboard& {
    if (keyboard) return *keyboard;
    if (!keyboard.emplace(settings.utf8, keys_from_terminal).has_keys())
      notes::tell(notes::counted(notes::Topic::no_keys), voice);
    return *keyboard;
  };
  if (settings.ask_description)
    settings.description = editor::edit_description(keys(), settings.utf8);

  // The names as the console shows them, cut as the platform counts.
  const auto short_name = [&](const std::string& spec) {
    return shown::safely(cmdline::short_name(spec, settings.utf8, local), settings.utf8);
  };
  voice.out("Converting from " + short_name(settings.filename1) + " to " +
            short_name(settings.filename2) + "\n");

  if (target.replaces_file()) {
    // What is refused whatever the answer is not asked about.
    if (const auto refusal = target.certain_refusal(input->id()); refusal.failed())
      return output_failed(refusal, settings.filename2, true);
    if (!overwrite_confirmed(keys()))
      return error10({FileProblem::Cause::kept, settings.filename2, 0});
  }
  keyboard.reset();
  // The null device put in place of a closed standard output holds no data.
  if (standard_output_closed && files::names_standard_output(settings.filename2))
    return error10({FileProblem::Cause::standard_output_closed, {}, 0});
  const std::string output_name = shown::safely(settings.filename2, settings.utf8);
  const auto note_appeared = [&](const files::Failure& failed) {
    if (failed.step == files::Failure::Step::appeared)
      notes::tell(notes::named(notes::Topic::appeared, output_name), voice);
  };
  files::Failure failure;
  auto output = files::OutputFile::create(target, input->id(), data.value_or(-1), failure);
  if (!output) {
    note_appeared(failure);
    return output_failed(failure, settings.filename2, target.replaces_file());
  }
  Result result = settings.direction == Direction::to_calc
                      ? tocalc(settings, *input, *output, voice, adviser)
                      : totxt(settings, *input, *output, voice, adviser);
  note_appeared(output->failure());
  note_lost(output->lost(), output_name, voice);
  return result;
}

// The bytes of a file, as far as a conversion would read them; none when
// it does not open.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
  auto input = files::InputFile::open(path);
  if (!input) return {};
  const auto read = input->read_up_to(conversion::most_input_needed, 0);
  if (!read) return {};
  const auto data = read->data();
  return {data.begin(), data.end()};
}

// What a run started from the desktop says before its window closes, and
// the key it waits for.
void close_desk(desk::Start start, const desk::Dropped& ran, Status status, const Voice& voice) {
  // The last line of a conversion to the calculator has no line end.
  if (start == desk::Start::dropped && ran.args.front() == "-ic" && status == Status::ok)
    voice.out("\n");
  notes::tell_desk(
      start, ran.directory,
      start == desk::Start::dropped ? shell::command(ran.args, console::shell()) : std::string(),
      ran.replacements, voice);
  console::Keyboard keyboard(false, false);
  keyboard.getch();
}

}  // namespace

int main(int argc, char** argv) {
  const bool standard_output_closed = console::prepare_streams();
  std::vector<std::string> arguments = console::arguments(argc, argv);
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const desk::Start start = desk::start(console::own_console(), args);
  const cmdline::LocalCodePage local = console::local_code_page();
  desk::Dropped dropped;
  if (start == desk::Start::dropped) {
    const std::string path = arguments.front();
    dropped = desk::dropped(path, bytes_of(path), local);
    // Where the folder cannot be entered, the file is named in full.
    if (!dropped.directory.empty() && !console::enter_directory(dropped.directory)) {
      dropped.directory.clear();
      dropped.args[1] = path;
    }
    arguments = dropped.args;
    args.assign(arguments.begin(), arguments.end());
  }
  Given given = read_command_line(args, local);
  const Voice voice(given.parsed.reading.utf8_at.has_value(), local);
  Adviser adviser(args, given.parsed, local);
  const Result result = run(args, given, local, voice, adviser, standard_output_closed);
  adviser.tell_names(voice);
  const Status status = report(result, voice);
  notes::tell_why(result, given.parsed.reading.utf8_at.has_value(), voice);
  adviser.tell(result, given.input, voice);
  console::keep(result);
  if (start != desk::Start::command) close_desk(start, dropped, status, voice);
  return static_cast<int>(status);
}
