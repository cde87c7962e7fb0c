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

}  // namespace console
