// The command-line reader on argument lists made from the input: always a
// status the command line gives (0, 1 and 4 to 11), a refusal that names the
// argument it refused, and settings within their bounds when it succeeds,
// with names as their bytes and in a code page as on Windows; and each
// argument made into a name the calculator takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.hpp"
#include "names.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A code page for names given without -u, as Windows has: here Latin-1,
// whose bytes are the first 256 characters.
std::optional<std::string> latin1(char32_t character) {
  if (character >= 0x100) return std::nullopt;
  return std::string(1, static_cast<char>(character));
}

// Any name made into one the calculator takes is stored, given back in its
// spelling, as one it takes.
void check_name(std::string_view name, bool utf8, const cmdline::LocalCodePage& local) {
  const std::string taken = names::name_the_calculator_takes(name, utf8, local);
  const names::Stored stored = names::stored(taken, utf8, local);
  check(stored.bytes && names::calculator_takes_name(*stored.bytes));
  check(names::name_the_calculator_takes(taken, utf8, local) == taken);
}

void check_parse(const std::vector<std::string_view>& args, const cmdline::LocalCodePage& local) {
  for (const std::string_view arg : args) {
    check_name(arg, true, {});
    check_name(arg, false, local);
  }
  // Inputs whose name has an even length "exist".
  const auto readable = [](const std::string& name) { return name.size() % 2 == 0; };
  const cmdline::Parsed parsed = cmdline::parse(args, readable, local);
  const int status = static_cast<int>(parsed.result.status);
  // Success, a missing input, or one of the usage and option failures;
  // the other statuses belong to the conversions.
  check(status == 0 || status == 1 || (status >= 4 && status <= 11));
  if (parsed.result.status == Status::bad_option)
    check(!std::get<OptionProblem>(parsed.result.detail).argument.empty());
  // After a failure only the output may be known, and within its bound: 78
  // characters of up to four bytes each under -u, and the extension.
  check(parsed.settings.filename2.size() <= 4 * cmdline::max_file_spec + 4);
  // Each argument passed over is named where it stands, in order, and is no
  // option: the note on a missing -ic puts the direction there.
  check(parsed.passed_over_at.size() == parsed.passed_over.size());
  for (std::size_t i = 0; i < parsed.passed_over.size(); ++i) {
    const std::size_t at = parsed.passed_over_at[i];
    check(at < args.size());
    check(args[at].empty() || (args[at][0] != '-' && args[at][0] != '/'));
    check(i == 0 || parsed.passed_over_at[i - 1] < at);
    check(parsed.passed_over[i] == args[at]);  // as typed: the notes spell it for the console
  }
  // One role for each argument, an option's row the one its letters name;
  // -u, -t or -w where the names are read from, an option of its own; the
  // first -o's value is the output.
  const cmdline::Reading& reading = parsed.reading;
  const std::vector<cmdline::Role> roles = reading.roles();
  check(roles.size() == args.size());
  for (std::size_t at = 0; at < args.size(); ++at)
    if (roles[at] == cmdline::Role::option)
      check(reading.arguments[at].option == cmdline::option_named(args[at]));
  for (const std::size_t at : parsed.passed_over_at) check(roles[at] == cmdline::Role::passed_over);
  if (const auto at = reading.utf8_at) {
    check(*at < args.size() && args[*at].size() == 2 && roles[*at] == cmdline::Role::option);
    check(args[*at][1] == 'u' || args[*at][1] == 't' || args[*at][1] == 'w');
  }
  // A refused option is named as typed, where it stands, and is the one the
  // run reports when nothing to its left failed first.
  if (const auto& refused = reading.refused) {
    check(refused->at < args.size() && refused->argument == args[refused->at]);
    check(roles[refused->at] == cmdline::Role::option);
    check(refused->at <= reading.refused_where && reading.refused_where < args.size());
    if (refused->with) check(*refused->with < args.size() && *refused->with != refused->at);
    check(refused->asks_help == cmdline::asks_for_help(refused->argument));
    for (const std::size_t at : parsed.passed_over_at) check(at < reading.refused_where);
  }
  // Or, once the reading took every option, one of a group's: a model
  // against the output's extension, -v or -p with several files.
  if (parsed.result.status == Status::bad_option) {
    const OptionProblem& why = std::get<OptionProblem>(parsed.result.detail);
    const bool group = why.kind == OptionProblem::Cause::against_group_output ||
                       why.kind == OptionProblem::Cause::one_variable;
    check(group ? !reading.refused && why.argument == args[why.at] && parsed.passed_over.empty()
                : reading.refused && why.argument == reading.refused->argument);
  }
  // Pure: read again, the same.
  const cmdline::Parsed again = cmdline::parse(args, readable, local);
  check(again.result.status == parsed.result.status &&
        again.settings.filename2 == parsed.settings.filename2 &&
        again.passed_over_at == parsed.passed_over_at);
  if (!parsed.result.ok()) return;
  const Settings& s = parsed.settings;
  // Read to the end, the parse took every argument as the reading says:
  // the file of -ic or -ip is the input, and -u, -t or -w turned UTF-8 on.
  check(!reading.refused);
  // The files passed over are the group's files after the input, where
  // there is a group.
  std::vector<std::string> passed;
  for (std::size_t at = 0; at < args.size(); ++at)
    if (roles[at] == cmdline::Role::passed_over) passed.emplace_back(args[at]);
  if (parsed.group.empty()) {
    check(passed == parsed.passed_over);
  } else {
    check(parsed.passed_over.empty() && parsed.group.size() == passed.size() + 1);
    check(parsed.group.front().file == s.filename1 && parsed.group.front().varname == s.varname);
    for (std::size_t i = 0; i < passed.size(); ++i) check(parsed.group[i + 1].file == passed[i]);
    for (const cmdline::GroupMember& member : parsed.group)
      check(!member.varname.empty() && member.varname.size() <= cmdline::max_name);
  }
  const auto file = std::find(roles.begin(), roles.end(), cmdline::Role::file);
  check(file == roles.end() ? s.filename1.empty()
                            : s.filename1 == args[static_cast<std::size_t>(file - roles.begin())]);
  // Each seen flag was set by an option of that flag.
  for (std::size_t flag = 0; flag < cmdline::flag_count; ++flag)
    if (const auto at = reading.seen[flag])
      check(static_cast<std::size_t>(reading.arguments[*at].option->flag) == flag);
  check(s.utf8 == reading.utf8_at.has_value());
  if (reading.output_at) check(cmdline::output_named(reading, args) == s.filename2);
  // The limits count the bytes names are echoed in: the code page's without
  // -u; under -u a file spec's 78 characters may take up to four bytes each.
  const std::size_t spec_bytes = (s.utf8 ? 4 : 1) * cmdline::max_file_spec;
  check(cmdline::echoed(s.filename1, s.utf8, local).size() <= spec_bytes &&
        cmdline::echoed(s.filename2, s.utf8, local).size() <= spec_bytes + 4);
  check(readable(s.filename1));
  check(s.folname.size() >= 1 && s.folname.size() <= 8);
  // Converting to PC text, the name only names the output, and under -u it
  // is cut at 8 characters (x-bar one of them) rather than 8 bytes.
  if (s.direction == Direction::to_pc && s.utf8)
    check(s.varname.size() <= 4 * 8);
  else
    check(s.varname.size() <= 8);
  if (s.direction == Direction::to_calc) check(!s.varname.empty());
  check(s.position >= 1 && s.position <= 65510);
  // -w is a text's encoding for -ic alone; its names are read as under -u.
  if (s.windows1252) check(s.utf8 && s.direction == Direction::to_calc);
  check(s.description.size() == 40);
  check(cmdline::short_name(s.filename2).size() <= 13);
  check(cmdline::short_name(s.filename2, true).size() <= 4 * 13);
  const std::string_view shown = cmdline::short_name(s.filename2, s.utf8, local);
  if (!s.utf8) check(cmdline::echoed(shown, false, local).size() <= 13);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are separated by zero bytes, as in a real argument vector.
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (std::size_t start = 0; start <= all.size() && args.size() < 32;) {
    const std::size_t end = std::min(all.find('\0', start), all.size());
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  check_parse(args, {});
  check_parse(args, latin1);
  return 0;
}
