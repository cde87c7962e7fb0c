// What -t puts in for a character the calculator lacks: the nearest
// calculator text of it. Pure functions over tables; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nearest {

// Calculator bytes, at most five (" and ").
struct Text {
  std::array<std::uint8_t, 5> bytes{};
  std::size_t size = 0;
};

// The character's nearest calculator text from the generated runs: its
// compatibility decomposition in calculator bytes (U+FB01 is "fi", U+2460
// is "1"), or what students type for a symbol that has none (U+2248 is
// "~=", U+2227 " and "); nothing for the others.
std::optional<Text> generated(char32_t character);

// What people type for a character with no decomposition into the
// calculator's characters: the typographer's quotation marks, dashes and
// blanks, characters of no width (an empty text: the character is
// dropped), and a few symbols and letters. Nothing for the others.
std::optional<Text> typed(char32_t character);

}  // namespace nearest
