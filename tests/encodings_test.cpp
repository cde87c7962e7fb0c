// Where a PC text stops in its encoding: its first zero character, and the
// texts that look like UTF-16 without their mark, which stop at once.
#include "encodings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace {

using encodings::PcEncoding;

// The span points into the string's own storage, so the string must outlive it. Its length comes
// from size() and not from a search for a terminator, so zero bytes inside the text are kept.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Encodings, TheFirstZeroOfAText) {
  struct Case {
    const char* why;
    std::string text;
    PcEncoding encoding;
    std::optional<std::size_t> offset;
    std::size_t size;
  };
  using std::string_literals::operator""s;
  // The texts are s-literals because a plain char pointer would end at the first zero. In the
  // UTF-16LE case the bytes are FF FE, 61 00, 00 00, 62 00: the zero at offset 3 is half of the
  // letter a, so the answer is 4, the first whole unit of zero. The mark is a literal of its own,
  // as a hex escape would swallow the a after it.
  const Case cases[] = {
      {"a byte of UTF-8", "ab\0c"s, PcEncoding::utf8, 2, 1},
      {"and of Windows-1252", "\xE9\0"s, PcEncoding::windows1252, 1, 1},
      {"a code unit of UTF-16LE, after its mark",
       "\xFF\xFE"
       "a\0\0\0b\0"s,
       PcEncoding::utf16le, 4, 2},
      {"and of UTF-16BE", "\xFE\xFF\0a\0\0"s, PcEncoding::utf16be, 4, 2},
      {"zero bytes in two code units are no zero", "a\0\0b"s, PcEncoding::utf16le, std::nullopt, 0},
      {"none", "abc"s, PcEncoding::utf8, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto zero = encodings::first_zero(bytes(c.text), c.encoding);
    ASSERT_EQ(zero.has_value(), c.offset.has_value());
    // Past the assertion both are empty or both are set, so c.offset can be read below.
    if (!zero) continue;
    EXPECT_EQ(zero->offset, *c.offset);
    EXPECT_EQ(zero->size, c.size);
  }
}

TEST(Encodings, TextsThatLookLikeUtf16WithoutTheirMark) {
  using std::string_literals::operator""s;
  // Sixteen letters without a zero: with four bytes added, the long text below has two zeros in
  // twenty bytes.
  const std::string latin = "abcdefghijklmnop";
  struct Case {
    const char* why;
    std::string text;
    bool utf16;
  };
  const Case cases[] = {
      {"UTF-16LE", "h\0i\0"s, true},
      {"UTF-16BE", "\0h\0i"s, true},
      {"accented letters too", "\xE9\0t\0\xE9\0"s, true},
      {"one zero ends a byte text", "hello\0 world"s, false},
      {"a zero code unit", "h\0\0\0i\0"s, false},
      {"zeros at odd and even offsets", "h\0\0i"s, false},
      {"a picture", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, false},
      {"few zeros in a long text", latin + "\0q\0r"s, false},
      {"nor beyond its first 512 bytes", std::string(512, 'a') + "h\0i\0"s, false},
      {"a short text", "h"s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(encodings::looks_like_utf16(bytes(c.text)), c.utf16);
  }
}

}  // namespace
