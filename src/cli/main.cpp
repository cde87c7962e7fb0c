// mirvex: converts PC text files to TI-89, TI-92, TI-92 Plus and Voyage 200
// text variable files and back.
#include <cstdint>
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
#include "group_run.hpp"
#include "help.hpp"
#include "notes.hpp"
#include "report.hpp"
#include "settings.hpp"
#include "shown.hpp"
#include "varfile.hpp"
#include "voice.hpp"

namespace {

constexpr std::string_view banner = "TI <--> PC text conversion v1.5 by the Mirvex developers\n";

// Asks before an existing output is replaced; only y or Y says yes.
bool overwrite_confirmed(console::Keyboard& keyboard, const Voice& voice) {
  voice.out("output file already exists, overwrite? (y/n):");
  const auto key = keyboard.getch();
  const char answer = (key == 'y' || key == 'Y') ? static_cast<char>(*key) : 'n';
  voice.out(std::string{answer, '\n'});
  return answer != 'n';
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

// The output the command line names, known before anything is printed,
// even when the command line is refused.
std::string output_of(const cmdline::Parsed& parsed, std::span<const std::string_view> args) {
  return parsed.output_known ? parsed.settings.filename2
                             : cmdline::output_named(parsed.reading, args).value_or(std::string());
}

// One run, up to its result, in the order of its steps; every way out
// passes through result().
class Run {
 public:
  Run(std::span<const std::string_view> args, Given& given, const cmdline::LocalCodePage& local,
      const Voice& voice, Adviser& adviser, bool standard_output_closed)
      : args_(args),
        given_(given),
        parsed_(given.parsed),
        settings_(given.parsed.settings),
        local_(local),
        voice_(voice),
        adviser_(adviser),
        standard_output_closed_(standard_output_closed),
        target_(files::OutputTarget::look_at(output_of(given.parsed, args))) {}

  Result result() {
    keep_standard_output_for_data();
    voice_.out(banner);
    if (answered_alone()) return {};
    if (auto refused = refused_command_line()) return std::move(*refused);
    // A group's names are told before its texts; one text's with its conversion.
    if (!parsed_.group.empty()) adviser_.tell_names(voice_);
    if (auto group = texts_of_a_group()) return std::move(*group);
    ask_description();
    if (!parsed_.group.empty()) return texts_into_a_group();
    say_what_converts();
    if (auto refused = refused_replacement()) return std::move(*refused);
    // The last key is read: the terminal goes back to how it was.
    keyboard_.reset();
    return write_output();
  }

 private:
  // When the output is standard output itself, every message goes to
  // standard error instead, so none lands in the data.
  void keep_standard_output_for_data() {
    if (target_.is_standard_output()) data_ = console::hand_standard_output_to_data();
  }

  // The help or the version, asked for alone.
  bool answered_alone() {
    switch (cmdline::asked(parsed_.reading, args_, console::shell())) {
      case cmdline::Asked::help: help::print_help(voice_); return true;
      case cmdline::Asked::version: help::print_version(voice_); return true;
      case cmdline::Asked::run: break;
    }
    return false;
  }

  // The notes on what was given, and the failure of a command line that
  // is refused.
  std::optional<Result> refused_command_line() {
    Result& result = parsed_.result;
    notes::note_unused(parsed_, voice_);
    if (result.status == Status::bad_option) {
      std::string& bad = std::get<OptionProblem>(result.detail).argument;
      notes::answer_bad_option(bad, voice_);
      bad = shown::safely(bad);
    }
    if (result.status == Status::input_not_found) return error6(std::move(given_.unreadable));
    if (!result.ok()) return result;
    return std::nullopt;
  }

  // One keyboard, made when a key is first needed, keeps the terminal in
  // single-key mode until the last question is answered. The keys never
  // come from the text being converted: when standard input is the input,
  // they come from the terminal.
  console::Keyboard& keys() {
    if (keyboard_) return *keyboard_;
    const bool from_terminal =
        given_.input->is_standard_input() || files::names_standard_input(settings_.filename1);
    if (!keyboard_.emplace(settings_.utf8, from_terminal).has_keys())
      notes::tell(notes::counted(notes::Topic::no_keys), voice_);
    return *keyboard_;
  }

  // A group's texts go each into a file of its own, in the directory -o
  // names; nothing for any other input.
  std::optional<Result> texts_of_a_group() {
    if (settings_.direction != Direction::to_pc) return std::nullopt;
    const group_run::Lent lent{local_, [this] { return overwrite_confirmed(keys(), voice_); }};
    const auto directory =
        parsed_.reading.output_at ? std::optional(settings_.filename2) : std::nullopt;
    return group_run::to_pc(settings_, directory, *given_.input, lent, voice_);
  }

  // Several texts, or one, into a group file: its own run, which writes
  // nothing unless every text converts.
  Result texts_into_a_group() {
    const group_run::Lent lent{local_, [this] {
                                 const bool yes = overwrite_confirmed(keys(), voice_);
                                 keyboard_.reset();
                                 return yes;
                               }};
    return group_run::to_calc(settings_, parsed_, *given_.input, target_, lent, voice_);
  }

  void ask_description() {
    if (settings_.ask_description)
      settings_.description = editor::edit_description(keys(), settings_.utf8);
  }

  // The names as the console shows them, cut as the platform counts.
  void say_what_converts() {
    const auto short_name = [this](const std::string& spec) {
      return shown::safely(cmdline::short_name(spec, settings_.utf8, local_));
    };
    voice_.out("Converting from " + short_name(settings_.filename1) + " to " +
               short_name(settings_.filename2) + "\n");
  }

  // An existing output is replaced only when the question is answered y;
  // what is refused whatever the answer is not asked about.
  std::optional<Result> refused_replacement() {
    if (!target_.replaces_file()) return std::nullopt;
    if (const auto refusal = target_.certain_refusal(given_.input->id()); refusal.failed())
      return output_failed(refusal, settings_.filename2, true);
    if (!overwrite_confirmed(keys(), voice_))
      return error10({FileProblem::Cause::kept, settings_.filename2, 0});
    return std::nullopt;
  }

  Result write_output() {
    // The null device put in place of a closed standard output holds no data.
    if (standard_output_closed_ && files::names_standard_output(settings_.filename2))
      return error10({FileProblem::Cause::standard_output_closed, {}, 0});
    const std::string output_name = shown::safely(settings_.filename2);
    const auto note_appeared = [&](const files::Failure& failed) {
      if (failed.step == files::Failure::Step::appeared)
        notes::tell(notes::named(notes::Topic::appeared, output_name), voice_);
    };
    files::InputFile& input = *given_.input;
    files::Failure failure;
    auto output = files::OutputFile::create(target_, input.id(), data_.value_or(-1), failure);
    if (!output) {
      note_appeared(failure);
      return output_failed(failure, settings_.filename2, target_.replaces_file());
    }
    Result result = settings_.direction == Direction::to_calc
                        ? tocalc(settings_, input, *output, voice_, adviser_)
                        : totxt(settings_, input, *output, voice_, adviser_);
    note_appeared(output->failure());
    notes::tell_lost(output->lost(), output_name, voice_);
    return result;
  }

  std::span<const std::string_view> args_;
  Given& given_;
  cmdline::Parsed& parsed_;
  Settings& settings_;
  const cmdline::LocalCodePage& local_;
  const Voice& voice_;
  Adviser& adviser_;
  const bool standard_output_closed_;
  const files::OutputTarget target_;
  std::optional<int> data_;  // standard output, kept for the data
  std::optional<console::Keyboard> keyboard_;
};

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
  notes::tell_desk(start, ran.directory, ran.args, ran.replacements, voice);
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
  Adviser adviser(args, given.parsed, local, voice.printed(stderr));
  const Result result = Run(args, given, local, voice, adviser, standard_output_closed).result();
  adviser.tell_names(voice);
  const Status status = report(result, voice);
  notes::tell_why(result, voice);
  adviser.tell(result, given.input, voice);
  console::keep(result);
  if (start != desk::Start::command) close_desk(start, dropped, status, voice);
  return static_cast<int>(status);
}
