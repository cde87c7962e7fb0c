// UTF-8, the text of PCs: one character read from bytes, one character
// written as bytes, and questions about a run of bytes. Pure functions over
// memory; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace utf8 {

// The most bytes one character takes.
inline constexpr std::size_t max_length = 4;

// One character read from the start of UTF-8 bytes.
struct Decoded {
  enum class Outcome : std::uint8_t { character, incomplete, invalid };
  Outcome kind = Outcome::invalid;
  char32_t character = 0;
  // Bytes taken: for what is not a character, the maximal subpart of an
  // ill-formed sequence (at least one byte), as U+FFFD substitution counts it.
  std::size_t length = 0;
};
Decoded decode_one(std::span<const std::uint8_t> bytes);

constexpr bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The UTF-8 bytes of a character, which must be a Unicode scalar value: 1 to
// 4 of them, the rest zero, so that the four may be copied at once.
struct alignas(8) Encoded {
  std::array<char, max_length> bytes{};
  std::uint8_t size = 0;
  [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};
constexpr Encoded encode(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c)}, 1};
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
  if (c < 0x10000)
    return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))},
            3};
  return {{static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))},
          4};
}

// Appends the UTF-8 bytes of a character.
inline void append(char32_t character, std::string& out) { out += encode(character).view(); }

// The number of bytes that the first max_characters characters of a UTF-8
// text take; nothing when those bytes are not UTF-8.
std::optional<std::size_t> prefix(std::string_view text, std::size_t max_characters);

// The first bytes of a UTF-8 text that a read cut short, without the
// sequence the cut fell in.
std::span<const std::uint8_t> whole_characters(std::span<const std::uint8_t> text);

// True when the bytes are UTF-8 and hold at least one character beyond ASCII.
bool has_beyond_ascii(std::span<const std::uint8_t> bytes);

// What the bytes beyond ASCII of a text make: well-formed sequences of two
// to four bytes, and stray bytes outside them, each maximal ill-formed
// subsequence counted once, as a decoder counts the places it refuses.
struct Census {
  std::size_t sequences = 0;
  std::size_t stray = 0;
};
Census census(std::span<const std::uint8_t> bytes);

// True when any byte is above 0x7F.
bool has_high_bytes(std::span<const std::uint8_t> bytes);

// True when a byte 0x80 to 0x9F stands outside UTF-8 characters: where a
// Windows text holds its quotation marks and dashes.
bool has_c1_bytes_outside(std::span<const std::uint8_t> bytes);

}  // namespace utf8
