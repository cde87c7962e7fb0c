#include "cmdline.hpp"

#include "charset.hpp"
#include "shown.hpp"
#include "utf8.hpp"
#include "varfile.hpp"

namespace cmdline {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

// The last component of a file spec, after its last '\\', ':' or '/'.
std::string_view base_name(std::string_view spec) {
  const auto separator = spec.find_last_of("\\:/");
  return separator == std::string_view::npos ? spec : spec.substr(separator + 1);
}

// The first characters of a UTF-8 name that take at most max_bytes bytes in
// the local code page.
struct LocalPrefix {
  std::size_t pc_bytes = 0;  // of the UTF-8 spelling
  std::string local;         // their bytes, '?' for a character without any
  bool exact = true;         // every character has its own bytes
};
LocalPrefix local_prefix(std::string_view utf8, std::size_t max_bytes, const LocalCodePage& local) {
  LocalPrefix prefix;
  while (prefix.pc_bytes < utf8.size()) {
    const std::string_view rest = utf8.substr(prefix.pc_bytes);
    const auto decoded = utf8::decode_one(
        std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
    const bool character = decoded.kind == utf8::Decoded::Outcome::character;
    std::string spelled;
    if (character) spelled = local(decoded.character).value_or(std::string());
    const bool exact = !spelled.empty();
    if (prefix.local.size() + (exact ? spelled.size() : 1) > max_bytes) break;
    if (exact) {
      prefix.local += spelled;
    } else {
      prefix.local += '?';
    }
    prefix.exact = prefix.exact && exact;
    prefix.pc_bytes += character ? decoded.length : 1;
  }
  return prefix;
}

// The bytes that the first count characters of a UTF-8 name take, counted
// as the calculator counts them: a letter and a mark that composes with it
// (e and U+0301, x or y with an overline) are one, and a byte that is not
// UTF-8 is one of its own. A character is never cut.
std::size_t character_prefix(std::string_view text, std::size_t count) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  std::size_t at = 0;
  std::size_t taken = 0;
  char32_t last = 0;
  while (at < bytes.size()) {
    const utf8::Decoded decoded = utf8::decode_one(bytes.subspan(at));
    const bool character = decoded.kind == utf8::Decoded::Outcome::character;
    const bool bar = character && last != 0 && last < 0x80 &&
                     charset::compose(static_cast<std::uint8_t>(last), decoded.character);
    if (!bar) {
      if (taken == count) break;
      ++taken;
    }
    last = bar || !character ? 0 : decoded.character;
    at += character ? decoded.length : 1;
  }
  return at;
}

// A file spec's length against its limit: characters under -u, else bytes
// (those of the local code page where one is given).
bool spec_too_long(std::string_view spec, bool utf8, const LocalCodePage& local) {
  if (utf8) return character_prefix(spec, max_file_spec) < spec.size();
  if (local) return local_prefix(spec, std::string_view::npos, local).local.size() > max_file_spec;
  return spec.size() > max_file_spec;
}

// A variable or folder name as the calculator stores it: 1 to 8 bytes,
// converted from UTF-8 under -u. Nothing when it cannot be stored.
std::optional<std::string> calculator_name(std::string_view typed, bool utf8,
                                           const LocalCodePage& local) {
  std::optional<std::string> name(typed);
  if (utf8) {
    name = charset::to_calculator(typed);
  } else if (local) {
    // A look-alike is not the name that was typed.
    LocalPrefix prefix = local_prefix(typed, std::string_view::npos, local);
    name = prefix.exact ? std::optional(std::move(prefix.local)) : std::nullopt;
  }
  if (!name || name->empty() || name->size() > max_name) return std::nullopt;
  return name;
}

// Why calculator_name refused a name.
NameProblem refused_name(std::string_view typed, bool utf8, bool derived = false) {
  using Cause = NameProblem::Cause;
  Cause kind = Cause::too_long;
  if (typed.empty())
    kind = Cause::empty;
  else if (utf8 && !utf8::prefix(typed, typed.size()))
    kind = Cause::not_utf8;
  else if (utf8 && !charset::to_calculator(typed))
    kind = Cause::not_calculator;
  return {kind, shown::safely(typed), derived};
}

// The variable named after the input: its base name up to the first '.',
// at most 8 characters, in the case it was typed.
struct DerivedName {
  std::string calculator;  // what the variable is called on the calculator
  std::string pc;          // how the PC spells it, for the output file's name
};
std::optional<DerivedName> derived_varname(std::string_view filename1, bool utf8, bool to_pc,
                                           const LocalCodePage& local) {
  std::string_view name = base_name(filename1);
  name = name.substr(0, name.find('.'));
  if (!utf8 && local) {
    // Eight bytes of the local code page, cut between characters; -ip only
    // needs the output's name, -ic stores them and so needs them exact.
    LocalPrefix prefix = local_prefix(name, max_name, local);
    if (!to_pc && !prefix.exact) return std::nullopt;
    return DerivedName{std::move(prefix.local), std::string(name.substr(0, prefix.pc_bytes))};
  }
  // Cut at 8 characters before anything is checked: what follows them
  // does not matter.
  name = name.substr(0, utf8 ? character_prefix(name, max_name) : max_name);
  if (!utf8 || to_pc) {
    // Converting to the PC only the output's name comes of it, however the
    // calculator would spell it.
    const std::string first(name);
    return DerivedName{first, first};
  }
  const auto prefix = charset::calculator_prefix(name, max_name);
  if (!prefix) return std::nullopt;
  return DerivedName{prefix->calculator, std::string(name.substr(0, prefix->pc_bytes))};
}

// An option that takes the next argument as its value.
bool takes_value(std::string_view arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  if (arg.size() == 2) return arg[1] == 'o' || arg[1] == 'v' || arg[1] == 'f' || arg[1] == 'p';
  return arg.size() == 3 && arg[1] == 'i' && (arg[2] == 'c' || arg[2] == 'p');
}

// -u, -l, -t and -w, which may also stand between -ic or -ip and its file.
bool is_text_option(std::string_view arg) {
  return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') &&
         (arg[1] == 'u' || arg[1] == 'l' || arg[1] == 't' || arg[1] == 'w');
}

bool nothing_readable(const std::string&) { return false; }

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

}  // namespace

Reading read(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable) {
  Reading reading;
  reading.roles.assign(args.size(), Role::passed_over);
  bool input_seen = false;
  // Marks an option, and notes the first -u, -t or -w and the first -o.
  const auto option = [&](std::size_t index) {
    reading.roles[index] = Role::option;
    const std::string_view arg = args[index];
    if (is_text_option(arg) && arg[1] != 'l' && !reading.utf8_at) reading.utf8_at = index;
    if (arg.size() == 2 && arg[1] == 'o' && !reading.output_at) reading.output_at = index;
  };
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    option(index);
    if (!takes_value(arg)) continue;
    const bool input = arg.size() == 3;
    if (input) {
      // `-ic -u notes.txt`: an -u, -l, -t or -w where the file belongs is the
      // option, unless a file of that name is there.
      while (index + 1 < args.size() && is_text_option(args[index + 1]) &&
             (input_seen || !input_readable(std::string(args[index + 1]))))
        option(++index);
    }
    if (index + 1 < args.size())
      reading.roles[++index] = input && !input_seen ? Role::file : Role::value;
    input_seen = input_seen || input;
  }
  return reading;
}

Asked asked(const Reading& reading, std::span<const std::string_view> args, shell::Shell shell) {
  if (reading.roles.size() != 1 || reading.roles.front() != Role::option) return Asked::run;
  const std::string_view arg = args.front();
  if (arg == "-h" || arg == "--help" || (shell == shell::Shell::cmd && arg == "/?"))
    return Asked::help;
  return arg == "--version" ? Asked::version : Asked::run;
}

Asked asked(std::span<const std::string_view> args, shell::Shell shell) {
  return asked(read(args, nothing_readable), args, shell);
}

std::optional<std::size_t> utf8_option_at(std::span<const std::string_view> args) {
  return read(args, nothing_readable).utf8_at;
}

bool calculator_takes_name(std::string_view name) {
  if (name.empty() || is_digit(name.front())) return false;
  for (const char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!charset::is_letter(byte) && !is_digit(c) && c != '_') return false;
  }
  return true;
}

std::string name_the_calculator_takes(std::string_view name) {
  std::string taken;
  for (const char c : name) {
    if (charset::is_letter(static_cast<std::uint8_t>(c)) || is_digit(c) || c == '_') {
      if (taken.empty() && is_digit(c)) taken += 'n';
      taken += c;
    }
  }
  if (taken.empty()) taken = "notes";
  return taken.substr(0, max_name);
}

std::string name_that_fits(std::string_view name, bool utf8) {
  const std::size_t dot = name.find_last_of('.');
  const std::string_view extension =
      dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
  const std::string_view base = name.substr(0, name.size() - extension.size());
  const std::size_t length = utf8 ? character_prefix(name, max_file_spec) : max_file_spec;
  if (length >= name.size()) return std::string(name);
  // An extension that leaves too little room is cut with the rest.
  if (extension.size() + max_name > max_file_spec) return std::string(name.substr(0, length));
  const std::size_t room = max_file_spec - extension.size();
  const std::size_t kept = utf8 ? character_prefix(base, room) : std::min(room, base.size());
  return std::string(base.substr(0, kept)) + std::string(extension);
}

std::string_view short_name(std::string_view spec, bool utf8, const LocalCodePage& local) {
  const std::string_view base = base_name(spec);
  if (!utf8 && local) return base.substr(0, local_prefix(base, max_short_name, local).pc_bytes);
  // Under -u a name is cut between characters, not inside one.
  return base.substr(0, utf8 ? character_prefix(base, max_short_name) : max_short_name);
}

std::string echoed(std::string_view arg, bool utf8, const LocalCodePage& local) {
  if (utf8 || !local) return std::string(arg);
  return local_prefix(arg, std::string_view::npos, local).local;
}

std::optional<std::string> output_named(const Reading& reading,
                                        std::span<const std::string_view> args) {
  if (!reading.output_at) return std::nullopt;
  const std::size_t at = *reading.output_at + 1;
  return std::string(at < args.size() && reading.roles[at] == Role::value ? args[at]
                                                                          : std::string_view{});
}

std::optional<std::string> output_named(std::span<const std::string_view> args) {
  return output_named(read(args, nothing_readable), args);
}

Parsed parse(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable,
             const LocalCodePage& local) {
  Parsed result;
  result.reading = read(args, input_readable);
  const std::vector<Role>& roles = result.reading.roles;
  if (args.empty()) {
    result.result = error();
    return result;
  }
  Settings& settings = result.settings;
  int i_test = 0;  // 0: no input yet; 1: -ip; 2: -ic
  bool o_test = false;
  // The first failure from the left is the run's. An input that does not
  // open is the one failure only the disk shows: the rest of the command
  // line is still read, as though it had opened, to learn the output that
  // main looks at before anything is printed. What is then reported is the
  // command line as read up to the input, as if it had stopped there, and
  // the output named after it.
  std::optional<Result> input_failure;
  Settings settings_then;            // the settings read before it
  std::size_t passed_over_then = 0;  // the names passed over before it
  const auto fail = [&](Result failure) {
    if (!input_failure) {
      result.result = std::move(failure);
      return result;
    }
    result.result = std::move(*input_failure);
    std::string output = std::move(settings.filename2);
    settings = std::move(settings_then);
    settings.filename2 = std::move(output);
    result.passed_over.resize(passed_over_then);
    result.passed_over_at.resize(passed_over_then);
    return result;
  };

  bool d_test = false;
  bool v_test = false;
  bool f_test = false;
  bool p_test = false;
  bool t_test = false;
  bool u_test = false;
  bool l_test = false;
  bool nearest_test = false;
  std::string_view w_test;  // -w as it was typed, once given
  const bool utf8 = result.reading.utf8_at.has_value();
  // Takes -u, -l, -t or -w; false when it was given already, or for -w
  // together with -u or -ip. -t turns on -u, which gives way to -w: a text
  // has one encoding, and goes back to the PC as UTF-8 or bytes.
  const auto text_option = [&](std::string_view option) {
    const char letter = option[1];
    if (letter == 'w') {
      if (!w_test.empty() || u_test || i_test == 1) return false;
      w_test = option;
      settings.utf8 = true;
      settings.windows1252 = true;
      return true;
    }
    bool& seen = letter == 'u' ? u_test : letter == 'l' ? l_test : nearest_test;
    if (seen || (letter == 'u' && !w_test.empty())) return false;
    seen = true;
    if (letter == 'l') {
      settings.lf_line_ends = true;
    } else {
      settings.utf8 = true;
      if (letter == 't') settings.nearest = true;
    }
    return true;
  };
  std::string pc_varname;  // the -v value as typed

  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view arg = args[index];
    if (roles[index] == Role::passed_over) {
      result.passed_over.emplace_back(arg);
      result.passed_over_at.push_back(index);
      continue;
    }
    // The value of an option is the next argument, empty when there is none.
    const auto value = [&]() -> std::string_view {
      ++index;
      return index < args.size() ? args[index] : std::string_view{};
    };
    const char letter = arg.size() >= 2 ? arg[1] : '\0';
    const bool plain = arg.size() == 2;

    if (letter == 'o' && plain && !o_test) {
      o_test = true;
      const std::string_view spec = value();
      if (spec_too_long(spec, utf8, local)) return fail(error3());
      settings.filename2 = spec;
    } else if (letter == 'd' && plain && !d_test) {
      d_test = true;
    } else if (letter == 'v' && plain && !v_test) {
      v_test = true;
      const std::string_view typed = value();
      const auto name = calculator_name(typed, utf8, local);
      if (!name) return fail(error5(refused_name(typed, utf8)));
      settings.varname = *name;
      pc_varname = typed;
    } else if (letter == 'f' && plain && !f_test) {
      f_test = true;
      const std::string_view typed = value();
      const auto name = calculator_name(typed, utf8, local);
      if (!name) return fail(error5b(refused_name(typed, utf8)));
      settings.folname = *name;
      result.typed_folname = typed;
    } else if (letter == 'p' && plain && !p_test) {
      p_test = true;
      const auto position = parse_position(value());
      if (!position) return fail(error7());
      settings.position = *position;
    } else if (letter == 'i' && arg.size() == 3 && (arg[2] == 'c' || arg[2] == 'p') &&
               i_test == 0) {
      i_test = arg[2] == 'c' ? 2 : 1;
      if (i_test == 1 && !w_test.empty()) return fail(error2(w_test));
      // -u, -l, -t or -w between -ic and its file.
      while (index + 1 < args.size() && roles[index + 1] == Role::option)
        if (!text_option(args[++index])) return fail(error2(args[index]));  // given twice
      const std::string_view spec = value();
      if (spec_too_long(spec, utf8, local)) return fail(error3());
      settings.filename1 = spec;
      if (!input_failure && !input_readable(settings.filename1)) {
        input_failure = error6();
        settings_then = settings;
        passed_over_then = result.passed_over.size();
      }
      settings.direction = i_test == 2 ? Direction::to_calc : Direction::to_pc;
    } else if ((letter == '8' || letter == '9' || letter == 'P' || letter == 'V') && plain &&
               !t_test) {
      t_test = true;
      settings.target = letter == '8'   ? targets::TI89
                        : letter == '9' ? targets::TI92
                        : letter == 'P' ? targets::TI92P
                                        : targets::V200;
    } else if (is_text_option(arg) && text_option(arg)) {
    } else {
      return fail(error2(arg));
    }
  }

  if (i_test == 0) return fail(error8());
  const bool to_pc = settings.direction == Direction::to_pc;
  if (to_pc && (d_test || p_test || v_test || f_test)) return fail(error11());
  settings.ask_description = d_test;
  if (!f_test) settings.folname = result.typed_folname = "main";
  if (!v_test) {
    auto derived = derived_varname(settings.filename1, utf8, to_pc, local);
    if (!derived) return fail(error5(refused_name(settings.filename1, utf8, true)));
    settings.varname = std::move(derived->calculator);
    pc_varname = std::move(derived->pc);
  }
  // A variable without a name is refused by every calculator.
  if (!to_pc && settings.varname.empty())
    return fail(error5({NameProblem::Cause::empty, shown::safely(settings.filename1), !v_test}));
  if (!o_test) settings.filename2 = pc_varname + std::string(extension(settings));
  result.typed_varname = std::move(pc_varname);
  result.output_known = true;
  if (input_failure) return fail(error6());
  return result;
}

}  // namespace cmdline
