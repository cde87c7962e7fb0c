// The encodings a PC text may come in, and the other ones read as UTF-8:
// UTF-16 in either byte order and Windows-1252. Pure functions over
// memory; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace encodings {

enum class PcEncoding : std::uint8_t { utf8, utf16le, utf16be, windows1252 };

// The encoding that a byte-order mark at the start of a text names (EF BB
// BF, FF FE or FE FF), and the mark's size; nothing without one.
struct ByteOrderMark {
  PcEncoding encoding = PcEncoding::utf8;
  std::size_t size = 0;
};
std::optional<ByteOrderMark> starting_mark(std::span<const std::uint8_t> text);

// The bytes of an encoding's mark, as people read them: "FF FE".
std::string_view mark_bytes(PcEncoding encoding);

// The character a byte of Windows-1252 stands for: itself, as in Latin-1,
// but at 0x80 to 0x9F; 0 for the five bytes it leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D). No character of it is a combining mark.
constexpr char32_t windows1252_character(std::uint8_t byte) {
  constexpr std::uint8_t first_c1 = 0x80;
  constexpr std::array<char32_t, 32> c1 = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
  };
  return byte >= first_c1 && byte < first_c1 + c1.size() ? c1[byte - first_c1] : byte;
}

// A UTF-16 or Windows-1252 text in UTF-8, up to its first zero character
// (which it keeps, so that a conversion of it ends there too), a UTF-16
// mark at its start dropped. What is no character of its encoding
// becomes a byte that is not UTF-8 and stands alone: 0xFF for a lone
// surrogate or an odd last byte, the byte itself for one that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Characters stay one for
// one, so places in it are places in the text.
std::vector<std::uint8_t> utf8_twin(std::span<const std::uint8_t> text, PcEncoding encoding);

// The first zero character of a text, which ends it: its offset and its
// bytes, one, or the two of a UTF-16 code unit.
struct Zero {
  std::size_t offset = 0;
  std::size_t size = 1;
};
std::optional<Zero> first_zero(std::span<const std::uint8_t> text, PcEncoding encoding);

// Whether a text that starts with no byte-order mark looks like UTF-16,
// which would end at its first zero byte: in its first 512 bytes every zero
// byte stands at an odd offset (UTF-16LE) or every one at an even offset
// (UTF-16BE), so that no code unit is zero, at least two of them and at
// least one code unit in four holding one, as in a text of Latin letters.
bool looks_like_utf16(std::span<const std::uint8_t> text);

// The first bytes of a text that a read cut short, without the character
// the cut fell in: a UTF-8 sequence, a UTF-16 code unit or surrogate pair.
std::span<const std::uint8_t> whole_characters(std::span<const std::uint8_t> text,
                                               PcEncoding encoding);

}  // namespace encodings
