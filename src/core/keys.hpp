// The keys as the console delivers them, in the form of a DOS getch: the
// few the description editor and the overwrite question tell apart.
#pragma once

#include <cstdint>

namespace console {

inline constexpr std::uint8_t key_enter = 0x0D;
inline constexpr std::uint8_t key_escape = 0x1B;
inline constexpr std::uint8_t key_backspace = 0x08;
// An extended key (cursor, function keys) arrives as this byte, then its scan code.
inline constexpr std::uint8_t key_extended = 0x00;

// From a pipe or a file the bytes are the keys, and a line feed is Enter.
constexpr std::uint8_t key_from_pipe(std::uint8_t byte) { return byte == '\n' ? key_enter : byte; }

}  // namespace console
