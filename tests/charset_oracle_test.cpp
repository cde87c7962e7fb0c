// The calculator's character set checked entry by entry against libticonv,
// the character conversion library of the calculators' link software.
#include <gtest/gtest.h>

#define restrict __restrict
#include <ticonv.h>
#undef restrict

#include <string>

#include "charset.hpp"

namespace {

// The characters libticonv gives for one calculator byte, as code points.
std::u32string ticonv_characters(std::uint8_t byte) {
  const char ti[2] = {static_cast<char>(byte), '\0'};
  unsigned short* utf16 = ticonv_charset_ti_to_utf16(CALC_TI89, ti);
  std::u32string characters;
  for (const unsigned short* unit = utf16; unit != nullptr && *unit != 0; ++unit) {
    if (*unit >= 0xD800 && *unit < 0xDC00 && unit[1] >= 0xDC00 && unit[1] < 0xE000) {
      characters += static_cast<char32_t>(0x10000 + ((*unit - 0xD800) << 10) + (unit[1] - 0xDC00));
      ++unit;
    } else {
      characters += static_cast<char32_t>(*unit);
    }
  }
  ticonv_utf16_free(utf16);
  return characters;
}

// Ours, the same way: one character, or a letter and its overline.
std::u32string our_characters(std::uint8_t byte) {
  std::u32string characters(1, charset::characters[byte]);
  if (byte == charset::x_bar || byte == charset::y_bar) characters += charset::combining_overline;
  return characters;
}

TEST(CharsetOracle, EveryByteIsTheCharacterLibticonvGives) {
  for (unsigned value = 1; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    SCOPED_TRACE(value);
    if (byte == 0x95 || byte == 0x97) {
      // libticonv writes the exponent E and the imaginary i with the high
      // surrogate D875 where D835 belongs, which decodes to unrelated CJK
      // characters (U+2D5A4, U+2D48A). The calculator's characters are
      // U+1D5A4 MATHEMATICAL SANS-SERIF CAPITAL E and U+1D48A MATHEMATICAL
      // BOLD ITALIC SMALL I: the library's low surrogates, the right high one.
      // D875 stands 0x40 above D835: the library's character is ours + 0x10000.
      EXPECT_EQ(ticonv_characters(byte), std::u32string(1, our_characters(byte)[0] + 0x10000));
      continue;
    }
    EXPECT_EQ(ticonv_characters(byte), our_characters(byte));
  }
}

// The library's own table for these models holds the same facts.
TEST(CharsetOracle, TheLibrarysTableAgrees) {
  for (unsigned value = 1; value < 256; ++value) {
    SCOPED_TRACE(value);
    const unsigned long entry = ti9x_charset[value];
    const auto byte = static_cast<std::uint8_t>(value);
    if (entry > 0xFFFF && entry >> 16 < 0xD800) {  // a character and a combining mark
      EXPECT_EQ(our_characters(byte), (std::u32string{static_cast<char32_t>(entry >> 16),
                                                      static_cast<char32_t>(entry & 0xFFFF)}));
    } else if (entry > 0xFFFF) {  // a surrogate pair, D875 for D835 as above
      const char32_t ours = charset::characters[byte] - 0x10000;
      EXPECT_EQ(entry & 0xFFFF, 0xDC00 + (ours & 0x3FF));
      EXPECT_EQ(entry >> 16, 0xD875u);
      EXPECT_EQ(0xD800 + (ours >> 10), 0xD835u);
    } else {
      EXPECT_EQ(our_characters(byte), std::u32string(1, static_cast<char32_t>(entry)));
    }
  }
}

}  // namespace
