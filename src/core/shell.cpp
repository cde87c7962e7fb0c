#include "shell.hpp"

#include <algorithm>

#include "shown.hpp"
#include "utf8.hpp"

namespace shell {
namespace {

// What sh, bash and zsh read as it stands: no blank, quote, operator,
// expansion (~ $ ` =cmd), glob (* ? [ ], zsh's ^ # under extendedglob) or
// brace, and nothing beyond ASCII.
constexpr std::string_view posix_plain =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:+,@%-";

// What cmd and PowerShell both pass on as it stands. Everything else is put
// in double quotes: cmd's operators and delimiters, PowerShell's (' , ; @ #
// { } and its spaces, quotes and dashes beyond ASCII), and any other
// character beyond ASCII with them.
constexpr std::string_view cmd_plain =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.\\/:+-?";

// The curly double quotes in UTF-8: E2 80 9C to E2 80 9E.
bool holds_curly_double_quote(std::string_view arg) {
  for (std::size_t at = 0; at + 2 < arg.size(); ++at) {
    const auto third = static_cast<unsigned char>(arg[at + 2]);
    if (arg.compare(at, 2, "\xE2\x80") == 0 && third >= 0x9C && third <= 0x9E) return true;
  }
  return false;
}

// What keeps the argument from being typed into cmd or PowerShell, but for
// a '%' that pairs with another, which depends on the whole line.
std::optional<Hazard> windows_hazard(std::string_view arg) {
  if (arg.empty()) return Hazard::powershell_empty;
  if (arg.find('"') != std::string_view::npos) return Hazard::cmd_double_quote;
  if (arg.find_first_of("$`") != std::string_view::npos) return Hazard::powershell_expands;
  if (holds_curly_double_quote(arg)) return Hazard::powershell_double_quote;
  return std::nullopt;
}

std::string quoted_for_posix(std::string_view arg) {
  if (!arg.empty() && arg.find_first_not_of(posix_plain) == std::string_view::npos)
    return std::string(arg);
  // Within single quotes every byte stands as it is; a quote ends them,
  // is escaped, and they start again.
  std::string out = "'";
  for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// An argument without '"': within double quotes only the backslashes before
// the closing one need doubling, for the program's reading of its line.
std::string quoted_for_cmd(std::string_view arg) {
  if (arg.find_first_not_of(cmd_plain) == std::string_view::npos) return std::string(arg);
  const std::size_t last = arg.find_last_not_of('\\');
  const std::size_t trailing = arg.size() - (last == std::string_view::npos ? 0 : last + 1);
  std::string out = "\"";
  out.append(arg).append(trailing, '\\');
  return out + "\"";
}

Typed untypable(std::size_t argument, Hazard hazard) { return {{}, Untypable{argument, hazard}}; }

// Whether each character of the argument beyond ASCII is printed as itself.
bool printed_as_itself(std::string_view arg, const Printable& printed) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(arg.data()),
                                            arg.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    const utf8::Decoded one = utf8::decode_one(bytes.subspan(at));
    if (one.kind != utf8::Decoded::Outcome::character || !printed(one.character)) return false;
    at += one.length;
  }
  return true;
}

std::size_t percents_in(std::string_view arg) {
  return static_cast<std::size_t>(std::count(arg.begin(), arg.end(), '%'));
}

}  // namespace

Typed quoted(std::string_view arg, Shell shell) {
  if (shown::has_control(arg)) return untypable(0, Hazard::control);
  if (shell == Shell::posix) return {quoted_for_posix(arg), std::nullopt};
  if (const auto hazard = windows_hazard(arg)) return untypable(0, *hazard);
  if (percents_in(arg) >= 2) return untypable(0, Hazard::cmd_percent);
  return {quoted_for_cmd(arg), std::nullopt};
}

Typed command(std::span<const std::string> args, Shell shell, const Printable& printed) {
  std::string line = "mirvex";
  std::size_t percents = 0;
  for (std::size_t index = 0; index < args.size(); ++index) {
    Typed one = quoted(args[index], shell);
    if (!one.typable()) return untypable(index, one.untypable->hazard);
    if (printed && !printed_as_itself(args[index], printed))
      return untypable(index, Hazard::code_page);
    // A lone '%' stays as typed; a second one anywhere on the line may
    // close a %NAME% with it.
    if (shell == Shell::cmd && (percents += percents_in(args[index])) >= 2)
      return untypable(index, Hazard::cmd_percent);
    line.append(" ").append(one.text);
  }
  return {line, std::nullopt};
}

}  // namespace shell
