// UTF-8 read and written one character at a time, the questions asked of
// a run of bytes, and the other encodings of PC texts read as UTF-8.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using utf8::Decoded;

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

// What is not a character takes its maximal subpart, as U+FFFD
// substitution counts it, so that decoding goes on where it should.
TEST(Utf8, DecodesOneCharacterOrItsMaximalSubpart) {
  struct Case {
    const char* why;
    std::string in;
    Decoded::Outcome kind;
    char32_t character;
    std::size_t length;
  };
  using Outcome = Decoded::Outcome;
  const Case cases[] = {
      {"ASCII", "a\x80", Outcome::character, 'a', 1},
      {"two bytes", "\xC3\xA9z", Outcome::character, 0xE9, 2},
      {"three bytes", "\xE2\x89\xA4", Outcome::character, 0x2264, 3},
      {"four bytes", "\xF0\x9D\x96\xA4", Outcome::character, 0x1D5A4, 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", Outcome::character, 0x10FFFF, 4},
      {"the lowest of three bytes", "\xE0\xA0\x80", Outcome::character, 0x800, 3},
      {"a continuation byte alone", "\x80", Outcome::invalid, 0, 1},
      {"an overlong lead", "\xC0\x80", Outcome::invalid, 0, 1},
      {"no lead byte at all", "\xF8\x88", Outcome::invalid, 0, 1},
      {"a lead and a byte that continues nothing", "\xC3(", Outcome::invalid, 0, 1},
      {"overlong three bytes: the second byte is wrong", "\xE0\x80\xAF", Outcome::invalid, 0, 1},
      {"a surrogate", "\xED\xA0\x80", Outcome::invalid, 0, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", Outcome::invalid, 0, 1},
      {"two of three, then ASCII", "\xE2\x89(", Outcome::invalid, 0, 2},
      {"three of four, then a lead", "\xF0\x9D\x96\xC3", Outcome::invalid, 0, 3},
      {"cut after two of three", "\xE2\x89", Outcome::incomplete, 0, 2},
      {"cut after the lead", "\xF0", Outcome::incomplete, 0, 1},
      {"nothing", "", Outcome::incomplete, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Decoded decoded = utf8::decode_one(bytes(c.in));
    EXPECT_EQ(decoded.kind, c.kind);
    if (c.kind == Outcome::character) {
      EXPECT_EQ(decoded.character, c.character);
    }
    EXPECT_EQ(decoded.length, c.length);
  }
}

// Every scalar value written and read back, in as few bytes as it takes.
TEST(Utf8, EveryCharacterEncodesAndDecodesBack) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const utf8::Encoded encoded = utf8::encode(c);
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    ASSERT_EQ(encoded.size, length) << static_cast<unsigned>(c);
    const std::string_view view = encoded.view();
    const Decoded decoded =
        utf8::decode_one({reinterpret_cast<const std::uint8_t*>(view.data()), view.size()});
    ASSERT_EQ(decoded.kind, Decoded::Outcome::character) << static_cast<unsigned>(c);
    ASSERT_EQ(decoded.character, c);
    ASSERT_EQ(decoded.length, length);
    // The bytes beyond the character are zero, as a copy of all four expects.
    for (std::size_t k = length; k < utf8::max_length; ++k) ASSERT_EQ(encoded.bytes[k], 0);
  }
  std::string appended = "a";
  utf8::append(0xE9, appended);
  utf8::append(0x1F600, appended);
  EXPECT_EQ(appended, "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8, PrefixOfCharacters) {
  EXPECT_EQ(utf8::prefix("\xC3\xA9t\xC3\xA9", 2), 3u);
  EXPECT_EQ(utf8::prefix("ab", 5), 2u);
  EXPECT_EQ(utf8::prefix("", 3), 0u);
  EXPECT_EQ(utf8::prefix("ab\xFF", 2), 2u);  // what lies beyond is not looked at
  EXPECT_EQ(utf8::prefix("ab\xFF", 3), std::nullopt);
  EXPECT_EQ(utf8::prefix("a\xE2\x89", 2), std::nullopt);
}

TEST(Utf8, TellsUtf8AndHighBytes) {
  EXPECT_FALSE(utf8::has_high_bytes(bytes("plain ASCII\r\n")));
  EXPECT_TRUE(utf8::has_high_bytes(bytes("\x80")));
  EXPECT_TRUE(utf8::has_beyond_ascii(bytes("Caf\xC3\xA9")));
  EXPECT_FALSE(utf8::has_beyond_ascii(bytes("Caf\xE9")));  // Latin-1 is no UTF-8
  EXPECT_FALSE(utf8::has_beyond_ascii(bytes("Cafe")));
}

// Bytes 0x80 to 0x9F outside UTF-8: where a Windows text holds its
// quotation marks and dashes.
TEST(Utf8, TellsC1BytesOutsideUtf8) {
  struct Case {
    const char* why;
    std::string text;
    bool c1;
  };
  const Case cases[] = {
      {"quotation marks", "\x93quoted\x94", true},
      {"a cut sequence", "\xE2\x80!", true},
      {"an em dash in UTF-8", "\xE2\x80\x94", false},
      {"a Latin-1 letter", "caf\xE9", false},
      // The first and the last such byte, after UTF-8, and the byte past them.
      {"0x80 after UTF-8", "caf\xC3\xA9 \x80", true},
      {"0x9F after UTF-8", "caf\xC3\xA9 \x9F", true},
      {"0xA0 after UTF-8", "caf\xC3\xA9 \xA0", false},
      {"0x7F", "caf\xC3\xA9 \x7F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(utf8::has_c1_bytes_outside(bytes(c.text)), c.c1);
  }
}

// A UTF-16 or Windows-1252 text's UTF-8 twin keeps one character for one,
// and what is no character of its encoding becomes one byte that is no UTF-8.
TEST(Encodings, Utf8TwinOfEachEncoding) {
  using encodings::PcEncoding;
  struct Case {
    const char* why;
    std::string text;
    PcEncoding encoding;
    std::string twin;
  };
  const Case cases[] = {
      {"UTF-16LE, its mark dropped",
       std::string("\xFF\xFE"
                   "a\0\xE9\0",
                   6),
       PcEncoding::utf16le, "a\xC3\xA9"},
      {"UTF-16BE, a surrogate pair", std::string("\xD8\x3D\xDE\x00\0z", 6), PcEncoding::utf16be,
       "\xF0\x9F\x98\x80z"},
      {"eight ASCII units at once", std::string("a\0b\0c\0d\0e\0f\0g\0h\0", 16),
       PcEncoding::utf16le, "abcdefgh"},
      {"a lone surrogate",
       std::string("\x00\xDC"
                   "a\0",
                   4),
       PcEncoding::utf16le,
       "\xFF"
       "a"},
      {"a high surrogate without its low one",
       std::string("\x3D\xD8"
                   "a\0",
                   4),
       PcEncoding::utf16le,
       "\xFF"
       "a"},
      {"an odd last byte", std::string("a\0b", 3), PcEncoding::utf16le, "a\xFF"},
      {"the zero kept, nothing after it", std::string("a\0\0\0b\0", 6), PcEncoding::utf16le,
       std::string("a\0", 2)},
      {"a mark of the other order is a character", std::string("\xFE\xFF", 2), PcEncoding::utf16le,
       "\xEF\xBF\xBE"},
      {"Windows-1252's own characters", "\x80\x93\x94\xE9", PcEncoding::windows1252,
       "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC3\xA9"},
      {"its undefined bytes stay alone", "\x81\x8D\x8F\x90\x9D", PcEncoding::windows1252,
       "\x81\x8D\x8F\x90\x9D"},
      {"Windows-1252 ends at zero too", std::string("a\0b", 3), PcEncoding::windows1252,
       std::string("a\0", 2)},
      {"UTF-8 is its own twin, to its zero", std::string("\xC3\xA9\0z", 4), PcEncoding::utf8,
       std::string("\xC3\xA9\0", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Bytes twin = encodings::utf8_twin(bytes(c.text), c.encoding);
    EXPECT_EQ(std::string(twin.begin(), twin.end()), c.twin);
  }
}

TEST(Encodings, ByteOrderMarks) {
  using encodings::PcEncoding;
  const auto utf8 = encodings::starting_mark(bytes("\xEF\xBB\xBFx"));
  ASSERT_TRUE(utf8);
  EXPECT_EQ(utf8->encoding, PcEncoding::utf8);
  EXPECT_EQ(utf8->size, 3u);
  const auto le = encodings::starting_mark(bytes("\xFF\xFE"));
  ASSERT_TRUE(le);
  EXPECT_EQ(le->encoding, PcEncoding::utf16le);
  EXPECT_EQ(le->size, 2u);
  const auto be = encodings::starting_mark(bytes("\xFE\xFF"));
  ASSERT_TRUE(be);
  EXPECT_EQ(be->encoding, PcEncoding::utf16be);
  EXPECT_FALSE(encodings::starting_mark(bytes("\xEF\xBB")));
  EXPECT_FALSE(encodings::starting_mark(bytes("\xFF")));
  EXPECT_FALSE(encodings::starting_mark(bytes("x\xFF\xFE")));
  EXPECT_EQ(encodings::mark_bytes(PcEncoding::utf16le), "FF FE");
  EXPECT_EQ(encodings::mark_bytes(PcEncoding::utf16be), "FE FF");
  EXPECT_EQ(encodings::mark_bytes(PcEncoding::utf8), "EF BB BF");
}

// A read cut short ends at the last whole character: the one the cut fell
// in is left for what follows, never taken for bytes of no encoding.
TEST(Encodings, WholeCharactersOfATextCutShort) {
  using encodings::PcEncoding;
  struct Case {
    const char* why;
    std::string text;
    PcEncoding encoding;
    std::size_t whole;
  };
  const Case cases[] = {
      {"a whole character last", "ab\xC3\xA9", PcEncoding::utf8, 4},
      {"a lead alone", "ab\xF0", PcEncoding::utf8, 2},
      {"a lead and two of its three", "ab\xF0\x9D\x96", PcEncoding::utf8, 2},
      {"four bytes whole", "ab\xF0\x9D\x96\xA4", PcEncoding::utf8, 6},
      {"what is no UTF-8 stays, for its problem", "ab\x80\x80", PcEncoding::utf8, 4},
      {"ASCII", "abc", PcEncoding::utf8, 3},
      {"an odd byte of UTF-16", std::string("a\0b", 3), PcEncoding::utf16le, 2},
      {"a high surrogate last", std::string("a\0\x3D\xD8", 4), PcEncoding::utf16le, 2},
      {"and big-endian", std::string("\0a\xD8\x3D", 4), PcEncoding::utf16be, 2},
      {"a low one last is whole, or no character", std::string("a\0\x00\xDC", 4),
       PcEncoding::utf16le, 4},
      {"Windows-1252 has no characters of two bytes", "ab\xC3", PcEncoding::windows1252, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(encodings::whole_characters(bytes(c.text), c.encoding).size(), c.whole);
  }
}

}  // namespace
