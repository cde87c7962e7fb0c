// What -t puts in for a character the calculator lacks: the nearest
// calculator text of it. Pure functions over tables; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nearest {

// Calculator bytes, at most four.
struct Text {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t size = 0;
};

// The character's compatibility decomposition in calculator bytes, from
// the generated runs (U+FB01 is "fi", U+2460 is "1"); nothing when the
// calculator lacks part of it.
std::optional<Text> decomposed(char32_t character);

// What people type for a character with no decomposition into the
// calculator's characters: the typographer's quotation marks, dashes and
// blanks, characters of no width (an empty text: the character is
// dropped), and a few symbols and letters. Nothing for the others.
std::optional<Text> typed(char32_t character);

}  // namespace nearest
