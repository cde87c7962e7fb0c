#include "shell.hpp"

namespace shell {

std::string quoted(std::string_view arg, Shell shell) {
  if (shell == Shell::posix) {
    constexpr std::string_view plain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=+,@%^-";
    if (!arg.empty() && arg.find_first_not_of(plain) == std::string_view::npos)
      return std::string(arg);
    std::string out = "'";
    for (const char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  // cmd hands the line on as it stands, but for its own operators outside
  // double quotes; the program then splits it as CommandLineToArgvW does,
  // where backslashes count only before a double quote.
  constexpr std::string_view special = " \t\"&|<>^()%!,;=";
  if (!arg.empty() && arg.find_first_of(special) == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  return out.append(2 * backslashes, '\\') + "\"";
}

std::string command(std::span<const std::string> args, Shell shell) {
  std::string line = "mirvex";
  for (const std::string& arg : args) line.append(" ").append(quoted(arg, shell));
  return line;
}

}  // namespace shell
