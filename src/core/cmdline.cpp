#include "cmdline.hpp"

#include <algorithm>
#include <utility>

#include "group.hpp"
#include "shown.hpp"
#include "varfile.hpp"

namespace cmdline {
namespace {

constexpr std::size_t index_of(Flag flag) { return static_cast<std::size_t>(flag); }

// Every option has letters of its own, and options share a seen flag only
// within their group.
constexpr bool table_is_sound() {
  for (const Option& a : options) {
    if (a.letters.empty() || index_of(a.flag) >= flag_count) return false;
    for (const Option& b : options) {
      if (&a == &b) continue;
      if (a.letters == b.letters) return false;
      if (a.flag == b.flag && (a.group == Group::none || a.group != b.group)) return false;
    }
  }
  return true;
}
static_assert(table_is_sound());

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool begins_as_option(std::string_view arg) {
  return !arg.empty() && (arg[0] == '-' || arg[0] == '/');
}

// The value of -p: a cursor position from 1 to 65510, or nothing.
std::optional<std::uint16_t> parse_position(std::string_view value) {
  if (value.empty() || !is_digit(value[0])) return std::nullopt;
  if (value.size() > 5) return std::nullopt;
  if (value.size() == 5) {
    // Five characters may not exceed "65535", compared from the left.
    constexpr std::string_view limit = "65535";
    for (std::size_t i = 0; i < limit.size(); ++i) {
      const auto c = static_cast<unsigned char>(value[i]);
      const auto l = static_cast<unsigned char>(limit[i]);
      if (c > l) return std::nullopt;
      if (c < l) break;
    }
  }
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < value.size() && is_digit(value[i]); ++i)
    number = number * 10 + static_cast<std::uint32_t>(value[i] - '0');
  if (number < 1 || number > varfile::max_position) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}

// Why an argument that names no option names none: the letters of one with
// more or fewer beside them (-ofoo, -icx, -i), or no option's letters.
OptionProblem::Cause naming_none(std::string_view letters) {
  const bool near =
      !letters.empty() &&
      std::any_of(std::begin(options), std::end(options), [letters](const Option& option) {
        return letters.starts_with(option.letters) || option.letters.starts_with(letters);
      });
  return near ? OptionProblem::Cause::wrong_length : OptionProblem::Cause::no_such_option;
}

// Whether an option is refused where it stands beside the input.
bool against(const Option& input, const Option& option) {
  return option.other_direction == Status::bad_option &&
         !(input.direction == Direction::to_pc ? option.directions.to_pc
                                               : option.directions.to_calc);
}

OptionProblem::Cause second_of(Group group) {
  switch (group) {
    case Group::input: return OptionProblem::Cause::second_input;
    case Group::model: return OptionProblem::Cause::second_model;
    case Group::encoding: return OptionProblem::Cause::second_encoding;
    case Group::none: break;
  }
  return OptionProblem::Cause::given_twice;
}

// The one loop over the arguments and the table: each argument's role, and
// whether each option may be taken, by the options taken before it.
class Reader {
 public:
  Reader(std::span<const std::string_view> args,
         const std::function<bool(const std::string&)>& input_readable)
      : args_(args), input_readable_(input_readable) {
    reading_.arguments.resize(args.size());
  }

  Reading read() && {
    for (std::size_t index = 0; index < args_.size(); ++index) {
      if (!begins_as_option(args_[index])) continue;
      const Option* option = take_option(index);
      if (option == nullptr || option->value.empty()) continue;
      const std::size_t at = index;
      const bool input = option->group == Group::input && !input_seen_;
      if (option->group == Group::input) {
        // `-ic -u notes.txt`: an -u, -l, -t or -w where the file belongs is
        // the option, unless a file of that name is there.
        while (index + 1 < args_.size() && is_text_option(args_[index + 1]) &&
               (input_seen_ || !input_readable_(std::string(args_[index + 1]))))
          take_option(++index);
        input_seen_ = true;
      }
      if (index + 1 < args_.size())
        reading_.arguments[++index] = {input ? Role::file : Role::value, option};
      else
        reading_.without_value = at;
    }
    return std::move(reading_);
  }

 private:
  static bool is_text_option(std::string_view arg) {
    const Option* option = option_named(arg);
    return option != nullptr && option->text;
  }

  // Reads the option at index, and takes it when nothing refused stands
  // before it.
  const Option* take_option(std::size_t index) {
    const std::string_view arg = args_[index];
    const Option* option = option_named(arg);
    reading_.arguments[index] = {Role::option, option};
    if (option != nullptr && names_are_utf8(*option) && !reading_.utf8_at) reading_.utf8_at = index;
    if (option != nullptr && option->fills == Fills::filename2 && !reading_.output_at)
      reading_.output_at = index;
    if (!reading_.refused) check(index, option);
    return option;
  }

  void refuse(OptionProblem::Cause kind, std::size_t at, std::optional<std::size_t> with,
              std::size_t where) {
    reading_.refused =
        OptionProblem{kind, std::string(args_[at]), at, with, asks_for_help(args_[at])};
    reading_.refused_where = where;
  }

  // Whether the option at index may be taken after those taken before it,
  // and takes it.
  void check(std::size_t index, const Option* option) {
    using Cause = OptionProblem::Cause;
    if (option == nullptr) return refuse(naming_none(args_[index].substr(1)), index, {}, index);
    auto& seen = reading_.seen;
    if (const auto earlier = seen[index_of(option->flag)]) {
      const Option* first = reading_.arguments[*earlier].option;
      return refuse(first == option ? Cause::given_twice : second_of(option->group), index, earlier,
                    index);
    }
    for (const Option& other : options) {
      const auto taken = seen[index_of(other.flag)];
      if (!taken || reading_.arguments[*taken].option != &other) continue;
      // Another of its group: -u and -w.
      if (option->group != Group::none && other.group == option->group)
        return refuse(second_of(option->group), index, taken, index);
      // An option refused where it stands in the other direction, whether
      // it comes after the input or before: -w with -ip names the -w.
      if (other.group == Group::input && against(other, *option))
        return refuse(Cause::wrong_direction, index, taken, index);
      if (option->group == Group::input && against(*option, other))
        return refuse(Cause::wrong_direction, *taken, index, index);
    }
    seen[index_of(option->flag)] = index;
  }

  std::span<const std::string_view> args_;
  const std::function<bool(const std::string&)>& input_readable_;
  Reading reading_;
  bool input_seen_ = false;
};

std::string_view extension(const Settings& settings) {
  if (settings.direction == Direction::to_pc) return ".txt";
  switch (settings.target) {
    case targets::TI92: return ".92t";
    case targets::TI92P: return ".9xt";
    case targets::V200: return ".v2t";
    case targets::INVALID:
    case targets::TI89: break;
  }
  return ".89t";
}

NameProblem name_problem(NameProblem::Cause why, std::string_view typed, bool derived = false) {
  return {why, shown::safely(typed), derived};
}

// The settings filled from the options taken, left to right, with each
// value checked as it comes; the first failure ends it.
class Filler {
 public:
  Filler(std::span<const std::string_view> args, const Reading& reading, const LocalCodePage& local,
         Parsed& parsed)
      : args_(args), reading_(reading), local_(local), parsed_(parsed) {}

  // Fills from the argument at index; a failure, or nothing.
  std::optional<Result> at(std::size_t index,
                           const std::function<bool(const std::string&)>& input_readable) {
    const Argument& argument = reading_.arguments[index];
    switch (argument.role) {
      case Role::passed_over:
        parsed_.passed_over.emplace_back(args_[index]);
        parsed_.passed_over_at.push_back(index);
        return std::nullopt;
      case Role::option:
        // An option that takes a value is filled by its value.
        if (argument.option != nullptr && argument.option->value.empty())
          fill(*argument.option, {});
        return std::nullopt;
      case Role::value:
      case Role::file: return value(*argument.option, args_[index], input_readable);
    }
    return std::nullopt;
  }

  // The value of an option that takes one, empty when there is none; a
  // failure, or nothing.
  std::optional<Result> value(const Option& option, std::string_view value,
                              const std::function<bool(const std::string&)>& input_readable) {
    Settings& settings = parsed_.settings;
    switch (option.fills) {
      case Fills::filename1:
        if (!names::spec_fits(value, utf8(), local_)) return error3();
        fill(option, value);
        if (!input_readable(settings.filename1)) return error6();
        return std::nullopt;
      case Fills::filename2:
        if (!names::spec_fits(value, utf8(), local_)) return error3();
        break;
      case Fills::varname:
      case Fills::folname: {
        names::Stored name = names::stored(value, utf8(), local_);
        if (!name.bytes) {
          NameProblem why = name_problem(name.why, value);
          return option.fills == Fills::varname ? error5(std::move(why)) : error5b(std::move(why));
        }
        if (option.fills == Fills::varname) {
          settings.varname = std::move(*name.bytes);
          parsed_.typed_varname = value;
        } else {
          settings.folname = std::move(*name.bytes);
          parsed_.typed_folname = value;
        }
        return std::nullopt;
      }
      case Fills::position: {
        const auto position = parse_position(value);
        if (!position) return error7();
        settings.position = *position;
        return std::nullopt;
      }
      case Fills::ask_description:
      case Fills::target:
      case Fills::utf8:
      case Fills::lf_line_ends:
      case Fills::nearest:
      case Fills::windows1252: break;
    }
    fill(option, value);
    return std::nullopt;
  }

  // What is known once every option is read: the direction's options, and
  // the names that were not given.
  std::optional<Result> finish() {
    const auto given = [this](Flag flag) { return reading_.seen[index_of(flag)].has_value(); };
    Settings& settings = parsed_.settings;
    if (!given(Flag::i_test)) return error8();
    const bool to_pc = settings.direction == Direction::to_pc;
    if (to_pc)
      for (const auto& taken : reading_.seen)
        if (taken && !reading_.arguments[*taken].option->directions.to_pc) return error11();
    if (!given(Flag::f_test)) settings.folname = parsed_.typed_folname = "main";
    if (!to_pc && given(Flag::o_test))
      if (const auto model = group_file::group_extension_model(settings.filename2))
        return group(*model);
    if (!given(Flag::v_test)) {
      names::DerivedOrWhy derived = names::derived(settings.filename1, utf8(), to_pc, local_);
      if (!derived.name) return error5(name_problem(derived.why, settings.filename1, true));
      settings.varname = std::move(derived.name->calculator);
      parsed_.typed_varname = std::move(derived.name->pc);
    }
    // A variable without a name is refused by every calculator.
    if (!to_pc && settings.varname.empty())
      return error5(
          name_problem(NameProblem::Cause::empty, settings.filename1, !given(Flag::v_test)));
    if (!given(Flag::o_test))
      settings.filename2 = parsed_.typed_varname + std::string(extension(settings));
    parsed_.output_known = true;
    return std::nullopt;
  }

  // An output whose extension is a group's makes a group of the input and
  // the files after it, each a variable named after its file as -ic names
  // one, in a name the calculator takes, the same names numbered. The checks
  // on the files themselves are the run's, as they are made.
  std::optional<Result> group(targets model) {
    Settings& settings = parsed_.settings;
    const auto at = [this](Flag flag) { return reading_.seen[index_of(flag)]; };
    const auto refused = [this](OptionProblem::Cause kind, std::size_t index,
                                std::optional<std::size_t> with) {
      return error2({kind, std::string(args_[index]), index, with, false});
    };
    std::vector<std::string> files{settings.filename1};
    files.insert(files.end(), parsed_.passed_over.begin(), parsed_.passed_over.end());
    // They are the group's, refused or not.
    parsed_.passed_over.clear();
    parsed_.passed_over_at.clear();
    if (const auto option = at(Flag::t_test); option && settings.target != model)
      return refused(OptionProblem::Cause::against_group_output, *option, at(Flag::o_test));
    settings.target = model;
    if (files.size() > 1) {
      // -v and -p name one variable; the first of them from the left is refused.
      std::optional<std::size_t> one = at(Flag::v_test);
      if (const auto position = at(Flag::p_test); position && (!one || *position < *one))
        one = position;
      if (one) return refused(OptionProblem::Cause::one_variable, *one, {});
    }
    std::vector<std::string> wanted;
    std::vector<std::string> spelled;
    for (const std::string& file : files) {
      if (at(Flag::v_test)) {
        wanted.push_back(settings.varname);
        spelled.push_back(parsed_.typed_varname);
        continue;
      }
      const names::DerivedOrWhy derived = names::derived(file, utf8(), false, local_);
      std::string base(names::base_name(file));
      base = base.substr(0, base.find('.'));
      std::string taken =
          names::name_the_calculator_takes(derived.name ? derived.name->pc : base, utf8(), local_);
      std::string bytes = names::stored(taken, utf8(), local_).bytes.value_or("notes");
      parsed_.group_renamed =
          parsed_.group_renamed || !derived.name || bytes != derived.name->calculator;
      wanted.push_back(std::move(bytes));
      spelled.push_back(std::move(taken));
    }
    const auto numbered = group_file::variable_names(wanted);
    if (!numbered)
      return error5(name_problem(NameProblem::Cause::all_numbers_taken, files.back(), true));
    for (std::size_t i = 0; i < files.size(); ++i) {
      parsed_.group.push_back({files[i], (*numbered)[i]});
      parsed_.group_renamed = parsed_.group_renamed || (*numbered)[i] != wanted[i];
    }
    settings.varname = numbered->front();
    parsed_.typed_varname = spelled.front();
    parsed_.output_known = true;
    return std::nullopt;
  }

 private:
  bool utf8() const { return reading_.utf8_at.has_value(); }

  // Sets what the option fills, from its value (empty for one without).
  void fill(const Option& option, std::string_view value) {
    Settings& settings = parsed_.settings;
    switch (option.fills) {
      case Fills::filename1:
        settings.filename1 = value;
        settings.direction = option.direction;
        break;
      case Fills::filename2: settings.filename2 = value; break;
      case Fills::ask_description: settings.ask_description = true; break;
      case Fills::target: settings.target = option.target; break;
      case Fills::utf8: settings.utf8 = true; break;
      case Fills::lf_line_ends: settings.lf_line_ends = true; break;
      case Fills::nearest: settings.utf8 = settings.nearest = true; break;
      case Fills::windows1252: settings.utf8 = settings.windows1252 = true; break;
      // Checked and set where their values are read.
      case Fills::varname:
      case Fills::folname:
      case Fills::position: break;
    }
  }

  std::span<const std::string_view> args_;
  const Reading& reading_;
  const LocalCodePage& local_;
  Parsed& parsed_;
};

bool nothing_readable(const std::string&) { return false; }
bool all_readable(const std::string&) { return true; }

// Whether a word is at most one edit from another: a character added,
// dropped, changed, or two beside each other swapped.
bool one_edit_from(std::string_view word, std::string_view target) {
  if (word.size() + 1 < target.size() || target.size() + 1 < word.size()) return false;
  std::size_t head = 0;
  while (head < word.size() && head < target.size() && word[head] == target[head]) ++head;
  const std::string_view a = word.substr(head);
  const std::string_view b = target.substr(head);
  if (a.empty() || b.empty()) return true;  // the same, or one added at the end
  if (a.substr(1) == b.substr(1) || a.substr(1) == b || a == b.substr(1)) return true;
  return a.size() >= 2 && b.size() >= 2 && a[0] == b[1] && a[1] == b[0] &&
         a.substr(2) == b.substr(2);
}

}  // namespace

std::vector<Role> Reading::roles() const {
  std::vector<Role> roles;
  roles.reserve(arguments.size());
  for (const Argument& argument : arguments) roles.push_back(argument.role);
  return roles;
}

const Option* option_named(std::string_view arg) {
  if (!begins_as_option(arg)) return nullptr;
  const std::string_view letters = arg.substr(1);
  const auto found =
      std::find_if(std::begin(options), std::end(options),
                   [letters](const Option& option) { return option.letters == letters; });
  return found == std::end(options) ? nullptr : &*found;
}

Reading read(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable) {
  return Reader(args, input_readable).read();
}

Asked asked(const Reading& reading, std::span<const std::string_view> args, shell::Shell shell) {
  if (reading.arguments.size() != 1 || reading.arguments.front().role != Role::option)
    return Asked::run;
  const std::string_view arg = args.front();
  if (arg == "-h" || arg == "--help" || (shell == shell::Shell::cmd && arg == "/?"))
    return Asked::help;
  return arg == "--version" ? Asked::version : Asked::run;
}

Asked asked(std::span<const std::string_view> args, shell::Shell shell) {
  return asked(read(args, nothing_readable), args, shell);
}

bool asks_for_help(std::string_view arg) {
  if (arg.starts_with("--"))
    arg.remove_prefix(2);
  else if (arg.starts_with("-") || arg.starts_with("/"))
    arg.remove_prefix(1);
  std::string word(arg);
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return word == "h" || word == "?" || one_edit_from(word, "help");
}

std::optional<std::size_t> utf8_option_at(std::span<const std::string_view> args) {
  return read(args, nothing_readable).utf8_at;
}

std::string_view short_name(std::string_view spec, bool utf8, const LocalCodePage& local) {
  const std::string_view base = names::base_name(spec);
  if (!utf8 && local)
    return base.substr(0, names::local_prefix(base, max_short_name, local).pc_bytes);
  // Under -u a name is cut between characters, not inside one.
  return base.substr(0, utf8 ? names::character_prefix(base, max_short_name) : max_short_name);
}

std::string echoed(std::string_view arg, bool utf8, const LocalCodePage& local) {
  if (utf8 || !local) return std::string(arg);
  return names::local_prefix(arg, std::string_view::npos, local).local;
}

std::optional<std::string> output_named(const Reading& reading,
                                        std::span<const std::string_view> args) {
  if (!reading.output_at) return std::nullopt;
  const std::size_t at = *reading.output_at + 1;
  return std::string(at < args.size() && reading.arguments[at].role == Role::value
                         ? args[at]
                         : std::string_view{});
}

std::optional<std::string> output_named(std::span<const std::string_view> args) {
  return output_named(read(args, nothing_readable), args);
}

Parsed parse(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable,
             const LocalCodePage& local) {
  Parsed parsed;
  parsed.reading = read(args, input_readable);
  if (args.empty()) {
    parsed.result = error();
    return parsed;
  }
  const Reading& reading = parsed.reading;
  const std::size_t end = reading.refused ? reading.refused_where : args.size();
  // The rest of the reading from index on: the first failure, or nothing.
  const auto rest = [&](Filler& filler, std::size_t index,
                        const std::function<bool(const std::string&)>& readable,
                        std::size_t& failed_at) -> std::optional<Result> {
    for (; index < end; ++index)
      if (auto failure = filler.at(index, readable)) {
        failed_at = index;
        return failure;
      }
    failed_at = end;
    if (reading.refused) return error2(*reading.refused);
    if (reading.without_value)
      if (auto failure =
              filler.value(*reading.arguments[*reading.without_value].option, {}, readable))
        return failure;
    return filler.finish();
  };

  Filler filler(args, reading, local, parsed);
  std::size_t failed_at = 0;
  std::optional<Result> failure = rest(filler, 0, input_readable, failed_at);
  if (failure && failure->status == Status::input_not_found) {
    // An input that does not open is the one failure only the disk shows:
    // the rest of the command line is still read, as though it had opened,
    // to learn the output that main looks at before anything is printed.
    Parsed further;
    further.settings = parsed.settings;
    further.typed_varname = parsed.typed_varname;
    further.typed_folname = parsed.typed_folname;
    Filler going_on(args, reading, local, further);
    std::size_t ignored = 0;
    if (!rest(going_on, failed_at + 1, all_readable, ignored)) {
      parsed.settings.filename2 = std::move(further.settings.filename2);
      parsed.output_known = true;
    }
  }
  if (failure) parsed.result = std::move(*failure);
  // The files a refused -ic into a group passes over are its own.
  if (failure && parsed.group.empty() && reading.seen[index_of(Flag::i_test)] &&
      parsed.settings.direction == Direction::to_calc &&
      group_file::group_extension_model(output_named(reading, args).value_or(""))) {
    parsed.passed_over.clear();
    parsed.passed_over_at.clear();
  }
  return parsed;
}

std::string options_help() {
  constexpr std::size_t column = 12;  // where the help begins, after two blanks
  std::string lines;
  for (std::size_t row = 0; row < std::size(options); ++row) {
    std::string label;
    std::string_view help;
    // The rows without help of their own are told with the one before them.
    for (; row < std::size(options); ++row) {
      const Option& option = options[row];
      if (!label.empty()) label += ", ";
      label += '-';
      label += option.letters;
      if (!option.value.empty()) (label += ' ') += option.value;
      if (!option.help.empty()) help = option.help;
      if (row + 1 == std::size(options) || !options[row + 1].help.empty()) break;
    }
    (lines += "  ") += label;
    if (label.size() < column)
      lines.append(column - label.size(), ' ');
    else
      lines.append(1, '\n').append(column + 2, ' ');
    for (std::size_t start = 0; start <= help.size();) {
      const std::size_t end = std::min(help.find('\n', start), help.size());
      if (start != 0) lines.append(column + 2, ' ');
      (lines += help.substr(start, end - start)) += '\n';
      start = end + 1;
    }
  }
  return lines;
}

std::string options_for_calc_only() {
  std::vector<std::string> listed;
  for (const Option& option : options)
    if (option.group != Group::input && !option.directions.to_pc)
      listed.push_back('-' + std::string(option.letters));
  std::string text;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i != 0) text += i + 1 == listed.size() ? " and " : ", ";
    text += listed[i];
  }
  return text;
}

}  // namespace cmdline
