// Commands for people to type: the shell they type into, and the arguments
// quoted so that the shell hands them to the program as they stand.
//
// A command is given only when it can be typed: typing (or pasting) it as
// printed, at the shell's prompt, runs mirvex with exactly these arguments
// and nothing else. Where one argument would let the shell read the line
// otherwise (run another command, expand a variable, split or glob a word),
// and no quoting prevents it, there is no text to type: the result names
// that argument and why, for a note to say so in place of the command.
//
//   const shell::Typed typed = shell::command(args, shell);
//   if (typed.typable())
//     ... print typed.text ...
//   else
//     ... say that args[typed.untypable->argument] cannot be typed,
//         because of typed.untypable->hazard ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// Where a command is typed.
// posix: sh, bash or zsh (with extendedglob, too). Arguments that hold more
//   than letters, digits and _ . / : + , @ % - are put in single quotes.
// cmd: a Windows console, in cmd as it starts by default (without delayed
//   expansion) or in PowerShell, with one text for both. /? asks for the
//   help. Arguments that need it are put in double quotes, which both
//   shells take, and the program splits its line as CommandLineToArgvW
//   does, where backslashes count only before a double quote.
enum class Shell : std::uint8_t { posix, cmd };

// Why an argument cannot be typed as printed.
enum class Hazard : std::uint8_t {
  // A control character: C0, DEL, or U+0080 to U+009F in UTF-8. It is not
  // printed (a terminal would act on it), so it cannot be typed. Every shell.
  control,
  // cmd: a '"'. Within double quotes cmd ends its quoting there, and what
  // follows (& | < >) runs; the \" that the program reads as a quote is no
  // escape to cmd, and none is.
  cmd_double_quote,
  // cmd: a '%' that pairs with another on the line: cmd expands %NAME% even
  // inside double quotes (%OS% reads Windows_NT), and none of its escapes
  // hold there. A lone '%' stays as typed.
  cmd_percent,
  // cmd: a '$' or '`', which PowerShell expands or escapes inside double
  // quotes ("$(mkdir x)" runs mkdir); its single quotes, which would keep
  // them, reach the program through cmd as they stand.
  powershell_expands,
  // cmd: a curly double quote (U+201C, U+201D, U+201E), which PowerShell
  // takes for '"' and so ends its quoting, as cmd does at '"'.
  powershell_double_quote,
  // cmd: an empty argument, which PowerShell 5 drops, quoted or not.
  powershell_empty,
  // A character that the command is not printed as, where it is printed in
  // a code page that lacks it (Windows, to a file or a pipe without -u):
  // shown as '?', it would be typed as another argument.
  code_page,
};

// Whether a character beyond ASCII is printed as itself where a command
// goes; where none is given, every one is.
using Printable = std::function<bool(char32_t)>;

// The argument that keeps a command from being typed, and why.
struct Untypable {
  std::size_t argument = 0;  // its index among the arguments given (0: the first after mirvex)
  Hazard hazard = Hazard::control;
};

// A command, or one argument, for people to type: either typable, with the
// text to type, or not, with the argument that cannot be typed.
struct Typed {
  std::string text;                    // what to type; empty when it cannot be typed
  std::optional<Untypable> untypable;  // set, and text empty, when it cannot be typed

  [[nodiscard]] bool typable() const { return !untypable.has_value(); }
};

// One argument as the shell reads it back: quoted where the shell would
// read it otherwise. Untypable (argument 0) when no quoting can keep it.
Typed quoted(std::string_view arg, Shell shell);

// The command that runs mirvex with these arguments: "mirvex" and each
// argument quoted, separated by blanks. Untypable at the first argument
// that cannot be typed; for cmd, that is also the argument whose '%' pairs
// with one before it, in it or in an argument before; where the command is
// printed, one that holds a character not printed as itself.
Typed command(std::span<const std::string> args, Shell shell, const Printable& printed = {});

}  // namespace shell
