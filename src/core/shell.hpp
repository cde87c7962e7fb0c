// Commands for people to type: the shell they type into, and an argument
// quoted so that the shell hands it to the program as it stands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// A POSIX shell, or cmd on Windows, where /? asks for the help and
// arguments are quoted in double quotes.
enum class Shell : std::uint8_t { posix, cmd };

// An argument as the shell reads it back: quoted when it holds more than
// the characters that need no quoting.
std::string quoted(std::string_view arg, Shell shell);

// The command that runs mirvex with these arguments, for people to type.
std::string command(std::span<const std::string> args, Shell shell);

}  // namespace shell
