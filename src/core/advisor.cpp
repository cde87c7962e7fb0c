#include "advisor.hpp"

#include <algorithm>
#include <utility>

#include "advice.hpp"
#include "conversion.hpp"
#include "names.hpp"
#include "utf8.hpp"

namespace advisor {
namespace {

using Args = std::vector<std::string>;

std::vector<std::string_view> views(const Args& args) { return {args.begin(), args.end()}; }

// An option of two characters, with - or /: -u, -v, -o.
bool is_option(std::string_view arg, char letter) {
  return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && arg[1] == letter;
}

// What a text's bytes call for: the encoding that reads them.
enum class Target : std::uint8_t { none, utf8, windows1252 };

// What a conversion of a candidate came to.
struct Tried {
  bool converts = false;
  bool undecodable = false;  // refused for what no nearest character mends
  std::size_t replaced = 0;
  std::vector<charset::Replacement> replacements;
};

// The part of the settings that a conversion's outcome depends on.
struct Key {
  Direction direction = Direction::to_calc;
  bool utf8 = false;
  bool windows1252 = false;
  bool nearest = false;
  bool lf_line_ends = false;
  std::uint16_t position = 1;
  bool operator==(const Key&) const = default;
};
Key key_of(const Settings& settings) {
  return {settings.direction, settings.utf8,         settings.windows1252,
          settings.nearest,   settings.lf_line_ends, settings.position};
}

Tried tried_from(const Result& result, std::size_t replaced,
                 std::vector<charset::Replacement> replacements) {
  Tried tried;
  tried.converts = result.ok();
  if (const auto* problems = std::get_if<charset::Problems>(&result.detail))
    tried.undecodable = problems->undecodable > 0;
  tried.replaced = replaced;
  tried.replacements = std::move(replacements);
  return tried;
}

// A name the calculator takes, from one it may refuse, that people can
// type: where a name is its bytes (without -u, and no code page to spell it
// in), those beyond ASCII, which no keyboard types, are left out first.
std::string name_to_give(std::string_view typed, bool utf8, const cmdline::LocalCodePage& local) {
  if (utf8 || local) return names::name_the_calculator_takes(typed, utf8, local);
  std::string ascii;
  for (const char c : typed)
    if (static_cast<unsigned char>(c) < 0x80) ascii += c;
  return names::name_the_calculator_takes(ascii);
}

// The name a variable gets from its input's spec: its base name up to the
// first '.'.
std::string_view derived_name(std::string_view spec) {
  spec = names::base_name(spec);
  return spec.substr(0, spec.find('.'));
}

class Advisor {
 public:
  explicit Advisor(const Run& run) : run_(run) {
    if (run.bytes) {
      options_ = advice::text_options(*run.bytes);
      content_ = advice::kind_of(*run.bytes);
      if (options_.utf8) bytes_in_ = Target::utf8;
      if (options_.windows1252) bytes_in_ = Target::windows1252;
      if (options_.text) target_ = bytes_in_;
    }
    const Args given(run.args.begin(), run.args.end());
    given_nearest_ = option_at(given, reading(given), 't').has_value();
    // What the run itself gave needs no second conversion.
    const cmdline::Parsed& parsed = *run.parsed;
    const Status status = run.result->status;
    if (parsed.result.ok() && run.bytes && parsed.settings.filename1 == run.bytes_of &&
        status != Status::output_error && status != Status::input_not_found)
      tried_.emplace_back(key_of(parsed.settings), tried_from(*run.result, 0, {}));
  }

  Advice advise() {
    switch (run_.result->status) {
      case Status::ok: converted(); break;
      case Status::usage: help(); break;
      case Status::bad_option: bad_option(); break;
      case Status::pc_options: pc_options(); break;
      case Status::no_input: no_input(); break;
      case Status::spec_too_long: spec_too_long(); break;
      case Status::bad_variable: bad_name('v'); break;
      case Status::bad_folder: bad_name('f'); break;
      case Status::input_not_found:
        // -ic or -ip last: no input given.
        if (run_.parsed->settings.filename1.empty()) help();
        break;
      case Status::text_too_long:
      case Status::position_beyond_text:
      case Status::not_calculator_text: conversion_failed(); break;
      case Status::output_error:
      case Status::bad_position:
      case Status::unusable_group: break;
    }
    // --help first, then those that change no character, then those that
    // replace some.
    Advice advice;
    advice.text = options_.text;
    if (help_) {
      advice.fixes.emplace_back();
      advice.fixes.back().args = {"--help"};
    }
    for (const bool replacing : {false, true})
      for (Fix& fix : fixes_)
        if (fix.changes_characters() == replacing) advice.fixes.push_back(std::move(fix));
    return advice;
  }

 private:
  // What each argument of a command line is.
  [[nodiscard]] cmdline::Reading reading(const Args& args) const {
    const auto seen = views(args);
    return cmdline::read(seen, readable_);
  }
  [[nodiscard]] bool readable(const std::string& name) const {
    // The file the run read, and the name the page would give it.
    if ((!run_.bytes_of.empty() && name == run_.bytes_of) || (!fitted_.empty() && name == fitted_))
      return true;
    return run_.readable && run_.readable(name);
  }

  // Where an option of that letter stands among the options, if it does.
  static std::optional<std::size_t> option_at(const Args& args, const cmdline::Reading& reading,
                                              char letter) {
    for (std::size_t at = 0; at < args.size(); ++at)
      if (reading.arguments[at].role == cmdline::Role::option && is_option(args[at], letter))
        return at;
    return std::nullopt;
  }
  static std::optional<std::size_t> input_at(const cmdline::Reading& reading) {
    for (std::size_t at = 0; at < reading.arguments.size(); ++at)
      if (reading.arguments[at].role == cmdline::Role::file) return at;
    return std::nullopt;
  }
  // Where an added option goes: after the input and after the text options
  // given, where it is read as an option and leaves its neighbours as they
  // were read.
  static std::size_t insertion(const Args& args, const cmdline::Reading& reading) {
    std::size_t at = args.size();
    if (const auto input = input_at(reading)) at = *input + 1;
    for (const char letter : {'u', 'l', 't', 'w'})
      if (const auto given = option_at(args, reading, letter)) at = std::max(at, *given + 1);
    return std::min(at, args.size());
  }
  // The - or / that the command line's -ic or -ip begins with.
  static char lead(const Args& args, const cmdline::Reading& reading) {
    for (std::size_t at = 0; at < args.size(); ++at)
      if (reading.arguments[at].role == cmdline::Role::option && args[at].size() == 3 &&
          args[at][1] == 'i')
        return args[at][0];
    return '-';
  }

  static void add(Fix& c, std::size_t at, std::string option, std::string value = {}) {
    const auto where = c.args.begin() + static_cast<std::ptrdiff_t>(at);
    if (value.empty())
      c.args.insert(where, option);
    else
      c.args.insert(where, {option, value});
    c.edits.push_back({Edit::Action::add, std::move(option), std::move(value), {}});
  }
  static void replace(Fix& c, std::size_t at, char letter) {
    const std::string was = c.args[at];
    c.args[at][1] = letter;
    const std::string now = c.args[at];
    // An option this fix added or replaced already is edited once.
    for (auto edit = c.edits.begin(); edit != c.edits.end(); ++edit) {
      if (edit->option != was || !edit->value.empty() || edit->action == Edit::Action::remove)
        continue;
      if (edit->action == Edit::Action::replace && edit->was == now)
        c.edits.erase(edit);
      else
        edit->option = now;
      return;
    }
    c.edits.push_back({Edit::Action::replace, now, {}, was});
  }
  static void remove(Fix& c, std::size_t at, std::size_t count) {
    Edit edit{Edit::Action::remove, c.args[at], count > 1 ? c.args[at + 1] : std::string(), {}};
    c.change.without.push_back(c.args[at]);
    c.args.erase(c.args.begin() + static_cast<std::ptrdiff_t>(at),
                 c.args.begin() + static_cast<std::ptrdiff_t>(at + count));
    c.edits.push_back(std::move(edit));
  }

  // The text's encoding where the command line reads it in one its bytes
  // are not: the -w of a UTF-8 text becomes -u, the -u of a Windows text -w.
  void conform(Fix& c) const {
    const cmdline::Reading read = reading(c.args);
    const auto u = option_at(c.args, read, 'u');
    const auto w = option_at(c.args, read, 'w');
    const auto t = option_at(c.args, read, 't');
    if (target_ == Target::utf8 && w) {
      if (t)
        remove(c, *w, 1);  // -t reads UTF-8 by itself
      else
        replace(c, *w, 'u');
      c.change.read_as = utf8_encoding();
    } else if (target_ == Target::windows1252 && u) {
      replace(c, *u, 'w');
      c.change.read_as = encodings::PcEncoding::windows1252;
    } else if (target_ == Target::windows1252 && t && !w) {
      add(c, *t + 1, std::string{c.args[*t][0], 'w'});
      c.change.read_as = encodings::PcEncoding::windows1252;
    }
  }
  // The same, and the option that reads the text in its encoding where the
  // command line names none.
  void read_in_its_encoding(Fix& c) const {
    conform(c);
    const cmdline::Reading read = reading(c.args);
    const bool utf8 = option_at(c.args, read, 'u') || option_at(c.args, read, 't');
    if (target_ == Target::utf8 && !utf8) {
      add(c, insertion(c.args, read), std::string{lead(c.args, read), 'u'});
      c.change.read_as = utf8_encoding();
    } else if (target_ == Target::windows1252 && !option_at(c.args, read, 'w')) {
      add(c, insertion(c.args, read), std::string{lead(c.args, read), 'w'});
      c.change.read_as = encodings::PcEncoding::windows1252;
    }
  }
  // The same with -t; false where it is given already.
  bool with_nearest(Fix& c) const {
    const cmdline::Reading read = reading(c.args);
    if (option_at(c.args, read, 't')) return false;
    if (const auto w = option_at(c.args, read, 'w'))
      add(c, *w + 1, std::string{c.args[*w][0], 't'});
    else if (const auto u = option_at(c.args, read, 'u'))
      replace(c, *u, 't');
    else
      add(c, insertion(c.args, read), std::string{lead(c.args, read), 't'});
    if (c.kind == Kind::utf8 || c.kind == Kind::windows1252 || c.kind == Kind::line_ends)
      c.kind = Kind::nearest;
    return true;
  }
  // -v or -f with the value: the one given replaced, or the option added.
  void give_value(Fix& c, char letter, const std::string& value) const {
    const cmdline::Reading read = reading(c.args);
    for (std::size_t at = 0; at + 1 < c.args.size(); ++at) {
      if (read.arguments[at].role != cmdline::Role::option || !is_option(c.args[at], letter))
        continue;
      c.edits.push_back({Edit::Action::replace, c.args[at], value, c.args[at + 1]});
      c.args[at + 1] = value;
      return;
    }
    add(c, insertion(c.args, read), std::string{lead(c.args, read), letter}, value);
  }

  // UTF-8, or the UTF-16 that the text's mark names, which -u reads.
  [[nodiscard]] encodings::PcEncoding utf8_encoding() const {
    if (run_.bytes)
      if (const auto mark = encodings::starting_mark(*run_.bytes)) return mark->encoding;
    return encodings::PcEncoding::utf8;
  }

  // Reads the candidate as mirvex reads a command line, and converts the
  // bytes as mirvex converts them.
  Tried trial(const Fix& c) {
    const auto seen = views(c.args);
    const cmdline::Parsed parsed = cmdline::parse(seen, readable_, run_.local);
    if (!parsed.result.ok()) return {};
    const std::string& input = parsed.settings.filename1;
    if (input != run_.bytes_of && (fitted_.empty() || input != fitted_)) return {};
    const Key key = key_of(parsed.settings);
    for (const auto& [known, tried] : tried_)
      if (known == key) return tried;
    const bool to_pc = parsed.settings.direction == Direction::to_pc;
    // Nothing in a file refuses its conversion to PC text, whatever its
    // bytes: a run that streams a large one keeps none of them.
    if (!run_.bytes && !to_pc) return {};
    Tried tried;
    if (to_pc) {
      tried.converts = !run_.bytes || conversion::to_pc(parsed.settings, *run_.bytes).result.ok();
    } else {
      // Whether it converts is all a trial asks.
      conversion::ToCalc converted =
          conversion::decide(parsed.settings, *run_.bytes, charset::Reach::first_problem);
      tried = tried_from(converted.result, converted.replaced, std::move(converted.replacements));
    }
    tried_.emplace_back(key, tried);
    return tried;
  }

  // Tries the candidate and, where it fails only for characters the
  // calculator lacks, the same with -t; keeps the first that converts.
  // Whether the candidate converts to the calculator.
  [[nodiscard]] bool to_calc(const Fix& c) const {
    const cmdline::Reading read = reading(c.args);
    const auto input = input_at(read);
    return input && read.arguments[*input].option != nullptr &&
           read.arguments[*input].option->direction == Direction::to_calc;
  }
  // -l where lines end in LF alone and the command line keeps none: false
  // where nothing was added.
  bool keep_lines(Fix& c) const {
    if (!options_.text || !options_.lf_line_ends) return false;
    const cmdline::Reading read = reading(c.args);
    if (option_at(c.args, read, 'l')) return false;
    add(c, insertion(c.args, read), std::string{lead(c.args, read), 'l'});
    c.change.lines_kept = true;
    return true;
  }
  // What a conversion to the calculator is given besides what a fix is
  // about: the options its text's bytes call for, so that no fix turns the
  // text into other characters or joins its lines.
  void complete(Fix& c) const {
    if (!to_calc(c)) return;
    read_in_its_encoding(c);
    keep_lines(c);
  }

  // Tries the candidate, with the options its text calls for, and, where it
  // fails only for characters the calculator lacks, the same with -t;
  // keeps the first that converts. Where the lines it keeps make the text
  // too long, the same without them. True when one was kept.
  bool offer(Fix& c) {
    if (!to_calc(c)) return attempt(c);
    read_in_its_encoding(c);
    Fix joined = c;
    const bool lines = keep_lines(c);
    return attempt(c) || (lines && attempt(joined));
  }
  // Whether the candidate reads the bytes in an encoding they are not: one
  // that a command line gave, kept by a fix for a file that is no text,
  // which reads it in no other.
  [[nodiscard]] bool misreads(const Fix& c) const {
    if (!to_calc(c)) return false;  // -u and -w of -ip are the PC text's, written
    const cmdline::Reading read = reading(c.args);
    const bool w = option_at(c.args, read, 'w').has_value();
    if (bytes_in_ == Target::utf8) return w;
    return bytes_in_ == Target::windows1252 && !w &&
           (option_at(c.args, read, 'u') || option_at(c.args, read, 't'));
  }
  bool attempt(Fix& c) {
    if (misreads(c)) return false;
    // A fix named for the text's encoding that reads it no otherwise is
    // named for what it does; one that gives -u or -w for the names keeps it.
    const bool encoding_given = std::any_of(c.edits.begin(), c.edits.end(), [](const Edit& edit) {
      return edit.action == Edit::Action::add && edit.option.size() == 2 &&
             (edit.option[1] == 'u' || edit.option[1] == 'w');
    });
    if ((c.kind == Kind::utf8 || c.kind == Kind::windows1252) && !c.change.read_as &&
        !encoding_given)
      c.kind = c.change.lines_kept ? Kind::line_ends : Kind::nearest;
    const Tried tried = trial(c);
    if (tried.converts) return keep(c, tried);
    if (!options_.text || target_ == Target::none || tried.undecodable || !with_nearest(c))
      return false;
    const Tried again = trial(c);
    return again.converts && keep(c, again);
  }
  bool keep(Fix& fix, const Tried& tried) {
    // The command line as given is no fix.
    if (fix.edits.empty()) return false;
    for (Fix& known : fixes_) {
      if (known.args != fix.args) continue;
      // One fix may answer several notes.
      known.answers.insert(known.answers.end(), fix.answers.begin(), fix.answers.end());
      return true;
    }
    // What -t replaces, where the command line did not ask for it.
    if (!given_nearest_) {
      fix.change.replaced = tried.replaced;
      fix.change.replacements = tried.replacements;
    }
    fixes_.push_back(std::move(fix));
    return true;
  }
  void help() { help_ = true; }

  [[nodiscard]] Fix from_given(Kind kind) const {
    Fix c;
    c.kind = kind;
    c.args.assign(run_.args.begin(), run_.args.end());
    return c;
  }
  [[nodiscard]] Kind encoding_kind() const {
    return target_ == Target::windows1252 ? Kind::windows1252 : Kind::utf8;
  }

  void bad_option();
  void pc_options();
  void no_input();
  void spec_too_long();
  void bad_name(char letter);
  // The name typed with -v or -f, or for the variable the input's base
  // name up to its first '.'; empty when there is none.
  [[nodiscard]] std::string given_name(char letter) const;
  // The fixes of a variable (v) or folder (f) name that the calculator
  // refuses or may refuse, typed (as the run read it), answering those notes.
  void name_fixes(char letter, const std::string& typed, std::vector<notes::Topic> answers);
  // Whether the candidate converts with a name of that letter that the
  // calculator takes.
  [[nodiscard]] bool takes_name(const Fix& c, char letter) const {
    const auto seen = views(c.args);
    const cmdline::Parsed parsed = cmdline::parse(seen, readable_, run_.local);
    return parsed.result.ok() &&
           names::calculator_takes_name(letter == 'f' ? parsed.settings.folname
                                                      : parsed.settings.varname);
  }
  void conversion_failed();
  void converted();

  const Run& run_;
  advice::TextOptions options_;
  advice::Content content_ = advice::Content::text;
  // The encoding the bytes are in, which no fix reads otherwise; and for a
  // text, the one its fixes read it in.
  Target bytes_in_ = Target::none;
  Target target_ = Target::none;
  // Whether a file of that name opens, for the command line's reading.
  const std::function<bool(const std::string&)> readable_ = [this](const std::string& name) {
    return readable(name);
  };
  bool given_nearest_ = false;  // the command line gave -t
  std::string fitted_;          // a spec cut to fit that names the input, which the page renames
  std::vector<std::pair<Key, Tried>> tried_;
  std::vector<Fix> fixes_;
  bool help_ = false;  // --help is a fix
};

void Advisor::bad_option() {
  const auto* refused = std::get_if<OptionProblem>(&run_.result->detail);
  if (refused == nullptr) return;
  if (refused->asks_help) {
    help();
    return;
  }
  // A text option given twice, or -w with -ip, goes; of two options that
  // name the text's encoding, either may go.
  using Cause = OptionProblem::Cause;
  const Fix given = from_given(Kind::without);
  std::vector<std::size_t> either;
  const bool text_option = refused->argument.size() == 2 &&
                           std::string_view("ultw").find(refused->argument[1]) != std::string::npos;
  if ((refused->kind == Cause::given_twice && text_option) ||
      refused->kind == Cause::wrong_direction)
    either = {refused->at};
  else if (refused->kind == Cause::second_encoding && refused->with)
    either = {refused->at, *refused->with};
  for (const std::size_t at : either) {
    if (at >= given.args.size()) continue;
    Fix c = given;
    remove(c, at, 1);
    offer(c);
  }
}

void Advisor::pc_options() {
  Fix c = from_given(Kind::without);
  const cmdline::Reading read = reading(c.args);
  for (std::size_t at = c.args.size(); at-- > 0;) {
    if (read.arguments[at].role != cmdline::Role::option) continue;
    const std::string& arg = c.args[at];
    if (is_option(arg, 'd'))
      remove(c, at, 1);
    else if (is_option(arg, 'p') || is_option(arg, 'f') || is_option(arg, 'v'))
      remove(c, at, std::min<std::size_t>(2, c.args.size() - at));
  }
  std::reverse(c.edits.begin(), c.edits.end());
  std::reverse(c.change.without.begin(), c.change.without.end());
  offer(c);
}

void Advisor::no_input() {
  const cmdline::Parsed& parsed = *run_.parsed;
  bool help_asked = false;
  std::optional<std::size_t> file;
  for (std::size_t k = 0; k < parsed.passed_over.size(); ++k) {
    const std::string& word = parsed.passed_over[k];
    if (!file && run_.bytes && word == run_.bytes_of) file = parsed.passed_over_at[k];
    // A bare word asks only where no file has its name.
    if (cmdline::asks_for_help(word) && !readable(word)) help_asked = true;
  }
  if (file) {
    Fix c = from_given(Kind::direction);
    // One file a run: the others go.
    for (std::size_t k = parsed.passed_over_at.size(); k-- > 0;) {
      const std::size_t at = parsed.passed_over_at[k];
      if (at == *file) continue;
      c.args.erase(c.args.begin() + static_cast<std::ptrdiff_t>(at));
      if (at < *file) --*file;
    }
    const bool variable = content_ == advice::Content::variable;
    const std::string option = variable ? "-ip" : "-ic";
    c.args.insert(c.args.begin() + static_cast<std::ptrdiff_t>(*file), option);
    c.edits.push_back({Edit::Action::add, option, c.args[*file + 1], {}});
    c.change.direction = variable ? Direction::to_pc : Direction::to_calc;
    offer(c);
  }
  if (help_asked || fixes_.empty()) help();
}

void Advisor::spec_too_long() {
  const Fix given = from_given(Kind::fits);
  const cmdline::Reading read = reading(given.args);
  const bool utf8 = read.utf8_at.has_value();
  for (std::size_t at = 0; at < given.args.size(); ++at) {
    const bool input = read.arguments[at].role == cmdline::Role::file;
    const bool output = read.arguments[at].role == cmdline::Role::value && at > 0 &&
                        read.arguments[at - 1].role == cmdline::Role::option &&
                        is_option(given.args[at - 1], 'o');
    if (!input && !output) continue;
    const std::string& spec = given.args[at];
    const std::string cut = names::name_that_fits(spec, utf8);
    if (cut == spec) continue;
    // The first spec too long, from the left, is refused; only its file's
    // name is cut, in the folder it names.
    const std::size_t folder = spec.find_last_of("\\:/") + 1;
    if (cut.size() < folder || cut.compare(0, folder, spec, 0, folder) != 0) return;
    if (input && !run_.renames_input) return;
    Fix c = given;
    c.edits.push_back({Edit::Action::replace, input ? c.args[at - 1] : "-o", cut, spec});
    c.args[at] = cut;
    c.change.spec = cut;
    c.change.renames_input = input;
    if (input) fitted_ = cut;
    offer(c);
    return;
  }
}

void Advisor::bad_name(char letter) { name_fixes(letter, given_name(letter), {}); }

std::string Advisor::given_name(char letter) const {
  const Args given(run_.args.begin(), run_.args.end());
  const cmdline::Reading read = reading(given);
  for (std::size_t at = 0; at + 1 < given.size(); ++at)
    if (read.arguments[at].role == cmdline::Role::option && is_option(given[at], letter))
      return given[at + 1];
  if (letter == 'v')
    if (const auto input = input_at(read)) return std::string(derived_name(given[*input]));
  return {};
}

void Advisor::name_fixes(char letter, const std::string& typed, std::vector<notes::Topic> answers) {
  Fix given = from_given(letter == 'v' ? Kind::variable_name : Kind::folder_name);
  given.answers = std::move(answers);
  const cmdline::Reading read = reading(given.args);
  // Where names are read as typed (the bytes of POSIX or of a code page),
  // -u, or -w for a Windows text, reads them as UTF-8 and stores them in
  // the calculator's own letters, Greek and accented ones among them.
  std::optional<char> as_utf8;
  const bool beyond_ascii = std::any_of(
      typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!read.utf8_at && options_.text && beyond_ascii)
    as_utf8 = target_ == Target::windows1252 ? 'w' : 'u';
  if (as_utf8) {
    Fix c = given;
    c.kind = *as_utf8 == 'w' ? Kind::windows1252 : Kind::utf8;
    add(c, insertion(c.args, read), std::string{lead(c.args, read), *as_utf8});
    // That is the fix where the calculator takes the name so.
    if (takes_name(c, letter) && offer(c)) return;
  }
  // Else a name it takes: the one that -u keeps of the name, where the
  // fix reads names as UTF-8 or may (with -u where names read as typed
  // would store it otherwise); else one that the command line spells.
  Fix c = given;
  complete(c);
  std::string name;
  if (reading(c.args).utf8_at) {
    // A name the run read as typed may be cut inside a character: the whole one.
    name = names::name_the_calculator_takes(read.utf8_at ? typed : given_name(letter), true);
  } else if (as_utf8) {
    name = names::name_the_calculator_takes(given_name(letter), true);
    if (names::stored(name, false, run_.local).bytes != names::stored(name, true).bytes) {
      const cmdline::Reading now = reading(c.args);
      add(c, insertion(c.args, now), std::string{lead(c.args, now), *as_utf8});
    }
  } else {
    name = name_to_give(typed, false, run_.local);
  }
  give_value(c, letter, name);
  c.change.name = name;
  offer(c);
}

void Advisor::conversion_failed() {
  const Settings& settings = run_.parsed->settings;
  // A calculator variable given -ic: -ip reads it back.
  if (content_ == advice::Content::variable && settings.direction == Direction::to_calc) {
    Fix c = from_given(Kind::direction);
    const cmdline::Reading read = reading(c.args);
    for (std::size_t at = c.args.size(); at-- > 0;) {
      if (read.arguments[at].role != cmdline::Role::option) continue;
      std::string& arg = c.args[at];
      if (arg.size() == 3 && arg[1] == 'i') {
        const std::string was = arg;
        arg[2] = 'p';
        c.edits.push_back({Edit::Action::replace, arg, {}, was});
      } else if (is_option(arg, 'd') || is_option(arg, 'w')) {
        remove(c, at, 1);
      } else if (is_option(arg, 'p') || is_option(arg, 'f') || is_option(arg, 'v')) {
        remove(c, at, std::min<std::size_t>(2, c.args.size() - at));
      }
    }
    c.change.direction = Direction::to_pc;
    offer(c);
  }
  Fix c = from_given(encoding_kind());
  offer(c);
}

void Advisor::converted() {
  for (const notes::Topic topic : run_.noted) {
    using notes::Topic;
    switch (topic) {
      case Topic::utf8_copied:
      case Topic::utf16_without_u:
      case Topic::c1_bytes:
      case Topic::utf8_read_as_windows1252:
      case Topic::lone_line_feeds:
      case Topic::mixed_line_ends: {
        // What the text's bytes call for answers them all at once.
        const bool lines = topic == Topic::lone_line_feeds || topic == Topic::mixed_line_ends;
        Fix c = from_given(lines ? Kind::line_ends : encoding_kind());
        c.answers = {topic};
        offer(c);
        break;
      }
      case Topic::high_bytes: {
        Fix c = from_given(Kind::utf8);
        c.answers = {topic};
        const cmdline::Reading read = reading(c.args);
        add(c, insertion(c.args, read), std::string{lead(c.args, read), 'u'});
        c.change.read_as = encodings::PcEncoding::utf8;
        offer(c);
        break;
      }
      case Topic::variable_name:
      case Topic::folder_name: {
        const bool folder = topic == Topic::folder_name;
        const cmdline::Parsed& parsed = *run_.parsed;
        name_fixes(folder ? 'f' : 'v', folder ? parsed.typed_folname : parsed.typed_varname,
                   {topic});
        break;
      }
      default: break;
    }
  }
}
}  // namespace

Advice advise(const Run& run) { return Advisor(run).advise(); }

}  // namespace advisor
