#include "advise.hpp"

#include <algorithm>
#include <utility>

#include "advice.hpp"
#include "console.hpp"
#include "notes.hpp"
#include "voice.hpp"

namespace {

// The notes that a fix may answer with a command.
bool answerable(notes::Topic topic) {
  using notes::Topic;
  switch (topic) {
    case Topic::lone_line_feeds:
    case Topic::mixed_line_ends:
    case Topic::utf8_copied:
    case Topic::c1_bytes:
    case Topic::not_utf8_text:
    case Topic::high_bytes:
    case Topic::variable_name:
    case Topic::folder_name:
    case Topic::utf16_without_u:
    case Topic::utf8_read_as_windows1252: return true;
    default: return false;
  }
}

bool any_answerable(const notes::Found& found) {
  return std::any_of(found.begin(), found.end(),
                     [](const notes::Note& note) { return answerable(note.kind); });
}

// The first file that a command line without -ic and -ip names, which
// opens: the one its fix converts.
std::optional<files::InputFile> first_file(const cmdline::Parsed& parsed, std::string& name) {
  for (const std::string& word : parsed.passed_over) {
    if (auto file = files::InputFile::open_regular(word)) {
      name = word;
      return file;
    }
  }
  return std::nullopt;
}

}  // namespace

Adviser::Adviser(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 cmdline::LocalCodePage local, shell::Printable printed)
    : args_(args.begin(), args.end()),
      parsed_(parsed),
      local_(std::move(local)),
      printed_(std::move(printed)) {}

advisor::Advice Adviser::advise(const Result& result, std::vector<notes::Topic> noted,
                                std::optional<std::span<const std::uint8_t>> bytes,
                                const std::string& bytes_of) const {
  advisor::Run run;
  run.args = args_;
  run.parsed = &parsed_;
  run.result = &result;
  run.noted = std::move(noted);
  run.bytes = bytes;
  run.bytes_of = bytes_of;
  run.readable = [](const std::string& name) {
    return files::InputFile::open_regular(name).has_value();
  };
  run.local = local_;
  run.renames_input = console::input_names_chosen();
  return advisor::advise(run);
}

shell::Typed Adviser::typed(const advisor::Fix& fix) const {
  return shell::command(fix.args, console::shell(), printed_);
}

void Adviser::answer(notes::Found& found, const advisor::Advice& advice) {
  using notes::Topic;
  for (notes::Note& note : found) {
    const advisor::Fix* answering = nullptr;
    for (const advisor::Fix& fix : advice.fixes) {
      // A failure's best fix answers the notes on how its text was read.
      const bool failure_answers = fix.answers.empty() && &fix == &advice.fixes.front() &&
                                   fix.change.read_as &&
                                   ((note.kind == Topic::not_utf8_text &&
                                     *fix.change.read_as == encodings::PcEncoding::windows1252) ||
                                    (note.kind == Topic::utf8_read_as_windows1252 &&
                                     *fix.change.read_as != encodings::PcEncoding::windows1252));
      if (std::find(fix.answers.begin(), fix.answers.end(), note.kind) != fix.answers.end() ||
          failure_answers) {
        answering = &fix;
        break;
      }
    }
    if (answering == nullptr) continue;
    // A command that cannot be typed is not given: the note keeps its words.
    const shell::Typed command = typed(*answering);
    if (!command.typable()) continue;
    note.command = command.text;
    told_.push_back(command.text);
    // A name kept as typed, in the calculator's letters, by the option that
    // reads it so.
    if ((note.kind == Topic::variable_name || note.kind == Topic::folder_name) &&
        answering->change.name.empty())
      for (const advisor::Edit& edit : answering->edits)
        if (edit.action == advisor::Edit::Action::add && edit.option.size() == 2 &&
            (edit.option[1] == 'u' || edit.option[1] == 'w'))
          note.spelled_by = edit.option;
  }
}

void Adviser::decided(conversion::ToCalc& decided, std::span<const std::uint8_t> pc) {
  notes::Found names = notes::name_notes(parsed_);
  const bool wanted = !decided.result.ok() || any_answerable(names) ||
                      any_answerable(decided.while_read) || any_answerable(decided.notes);
  text_ = advice::looks_like_text(pc);
  // Of a text that stops at a zero byte, that note says more than that it
  // looks like no text: the line is for what holds other control bytes.
  no_text_ = decided.no_text;
  if (wanted) {
    std::vector<notes::Topic> noted;
    for (const notes::Found* found : {&names, &decided.while_read, &decided.notes})
      for (const notes::Note& note : *found) noted.push_back(note.kind);
    advisor::Advice advice =
        advise(decided.result, std::move(noted), pc, parsed_.settings.filename1);
    answer(names, advice);
    answer(decided.while_read, advice);
    answer(decided.notes, advice);
    // A failure's advice is kept once its note is told.
    if (decided.result.ok())
      console::keep(std::move(advice));
    else
      failed_ = std::move(advice);
  } else {
    advisor::Advice none;
    none.text = text_;
    console::keep(std::move(none));
  }
  decided.while_read.insert(decided.while_read.begin(), names.begin(), names.end());
  names_told_ = true;
}

void Adviser::tell_names(const Voice& voice) {
  if (names_told_ || !parsed_.result.ok()) return;
  names_told_ = true;
  notes::tell(notes::name_notes(parsed_), voice);
}

void Adviser::tell_converted(const Voice& voice) const {
  if (no_text_) voice.err("mirvex: note: " + notes::not_a_text() + "\n");
}

void Adviser::converted(notes::Found& found) {
  if (!any_answerable(found)) return;
  std::vector<notes::Topic> noted;
  for (const notes::Note& note : found) noted.push_back(note.kind);
  const Result converted;
  advisor::Advice advice =
      advise(converted, std::move(noted), std::nullopt, parsed_.settings.filename1);
  answer(found, advice);
  console::keep(std::move(advice));
}

void Adviser::find(const Result& result, std::optional<files::InputFile>& input) {
  if (failed_) return;
  // Refused before a conversion: the bytes it would have read.
  std::string name = parsed_.settings.filename1;
  // A file spec too long is refused before it is taken: the file it names.
  const auto& roles = parsed_.reading.arguments;
  for (std::size_t at = 0;
       name.empty() && result.status == Status::spec_too_long && at < roles.size(); ++at)
    if (roles[at].role == cmdline::Role::file) name = args_[at];
  std::optional<files::InputFile> other;
  if (result.status == Status::no_input) {
    if (auto found = first_file(parsed_, name)) other.emplace(std::move(*found));
  } else if (!input && !name.empty()) {
    if (auto found = files::InputFile::open_regular(name)) other.emplace(std::move(*found));
  }
  files::InputFile* file = other                                        ? &*other
                           : result.status != Status::no_input && input ? &*input
                                                                        : nullptr;
  std::optional<files::Buffer> read;
  if (file != nullptr) read = file->read_up_to(conversion::most_input_needed, 0);
  std::optional<std::span<const std::uint8_t>> bytes;
  if (read) bytes = read->data();
  failed_ = advise(result, {}, bytes, read ? name : std::string());
  if (bytes) text_ = advice::looks_like_text(*bytes);
}

void Adviser::tell(const Result& result, std::optional<files::InputFile>& input,
                   const Voice& voice) {
  const Status status = result.status;
  if (status == Status::ok || status == Status::output_error) return;
  // A group's files, read or written, are not the advisor's: each failing
  // one is named already.
  if (status == Status::unusable_group || !parsed_.group.empty()) return;
  find(result, input);
  // Kept as the run's record once its line is told.
  struct Kept {
    advisor::Advice& advice;
    ~Kept() { console::keep(std::move(advice)); }
  } const kept{*failed_};
  if (const auto* bad = std::get_if<OptionProblem>(&result.detail)) {
    // --help, -h or --version among other arguments have their note already.
    if (notes::asks_alone(bad->argument)) return;
    // A refused option whose reason says what to do needs nothing more;
    // nor one whose line of why has said it.
    if (const auto why = notes::reason(*bad, args_)) {
      voice.err("mirvex: note: " + *why + "\n");
      return;
    }
    if (notes::why(result)) return;
  }
  // A fix that puts the input under another name is the page's to take:
  // typed, it names no file.
  const auto& fixes = failed_->fixes;
  const auto typable = std::find_if(fixes.begin(), fixes.end(), [](const advisor::Fix& fix) {
    return !fix.change.renames_input;
  });
  if (typable != fixes.end()) {
    const advisor::Fix& best = *typable;
    const shell::Typed command = typed(best);
    // What cannot be typed safely is not given, and the note says why; nor
    // is the command a note gave already.
    if (const auto untypable = notes::untypable(command, best.args))
      notes::tell(*untypable, voice);
    else if (std::find(told_.begin(), told_.end(), command.text) == told_.end())
      voice.err("mirvex: note: " + notes::fix_text(best, command.text) + "\n");
    return;
  }
  // A command line refused leads to the help; a text that no fix mends says so.
  const bool converting = status == Status::input_not_found || status == Status::text_too_long ||
                          status == Status::position_beyond_text ||
                          status == Status::not_calculator_text;
  if (!converting) {
    advisor::Fix help;
    help.args = {"--help"};
    voice.err("mirvex: note: " + notes::fix_text(help, typed(help).text) + "\n");
  } else if (status != Status::input_not_found) {
    voice.err("mirvex: note: " + (text_ ? notes::no_fix() : notes::not_a_text()) + "\n");
  }
}
