// What a page shows of a text: the part from two lines before the first
// place named, decoded as the run reads the text, each place marked where
// the conversion counts it.
#include "preview.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using encodings::PcEncoding;
using preview::Place;

// Each char becomes one byte of the same bits, so \xFF arrives as 255 whether char is signed or
// not. A plain literal ends at its first zero when it turns into a string_view; a text with a zero
// inside must come as a std::string with its length, as the last row of the second test does.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A text in UTF-16, its mark first when asked.
std::vector<std::uint8_t> utf16(std::u16string_view text, bool big_endian, bool mark = true) {
  std::vector<std::uint8_t> out;
  // Writes one code unit as two bytes in the order asked: U+2019 gives 19 20 in little endian and
  // 20 19 in big endian. A character beyond U+FFFF is two units in the literal already, so U+1F600
  // takes two calls and four bytes.
  const auto put = [&](char16_t unit) {
    const auto high = static_cast<std::uint8_t>(unit >> 8);
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    out.push_back(big_endian ? high : low);
    out.push_back(big_endian ? low : high);
  };
  // The mark takes the same path as the text, so its bytes follow the byte order too: FF FE for
  // little endian, FE FF for big.
  if (mark) put(0xFEFF);
  for (const char16_t unit : text) put(unit);
  return out;
}

// The parts as text, a marked one in brackets with its place.
std::string drawn(const preview::Shown& shown) {
  // Unmarked parts run together without a sign between them, so the rows don't pin down how plain
  // text is split into parts, only where the marks fall.
  std::string out;
  for (const preview::Part& part : shown.parts) {
    if (!part.marked) {
      out += part.text;
      continue;
    }
    out += "[" + part.text + "@" + std::to_string(part.marked->line) + ":" +
           std::to_string(part.marked->column) + "]";
  }
  return out;
}

TEST(Preview, TheTextIsReadAsTheRunReadsIt) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> text;
    bool utf8;
    bool windows1252;
    PcEncoding encoding;
  };
  // FF FE and a letter come three times and give three answers: utf8 with both flags off, utf16le
  // with utf8 alone, windows1252 with both. The literals break before the "a" because a hex escape
  // takes every hex digit that follows it.
  const Case cases[] = {
      {"bytes without -u",
       bytes("\xFF\xFE"
             "a"),
       false, false, PcEncoding::utf8},
      {"UTF-8 under -u", bytes("caf\xC3\xA9"), true, false, PcEncoding::utf8},
      {"a UTF-8 mark",
       bytes("\xEF\xBB\xBF"
             "a"),
       true, false, PcEncoding::utf8},
      {"UTF-16 LE by its mark",
       bytes("\xFF\xFE"
             "a"),
       true, false, PcEncoding::utf16le},
      {"UTF-16 BE by its mark",
       bytes("\xFE\xFF"
             "a"),
       true, false, PcEncoding::utf16be},
      {"Windows-1252 under -w", bytes("\x93q\x94"), true, true, PcEncoding::windows1252},
      {"-w whatever the mark",
       bytes("\xFF\xFE"
             "a"),
       true, true, PcEncoding::windows1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(preview::read_as(c.text, c.utf8, c.windows1252), c.encoding);
  }
}

TEST(Preview, ShowsTheLinesAroundThePlacesMarked) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> text;
    PcEncoding encoding;
    std::vector<Place> places;
    std::size_t first_line;
    // A byte offset into the whole text, with a mark at its start counted: 18 in the UTF-16 rows
    // is 2 for the mark and 16 for the eight units of "one\ntwo\n".
    std::size_t from;
    // Counts bytes of the text, not characters drawn: the row with a zero expects 5 though only
    // "ab" is drawn, and a UTF-8 mark counts for 3 while drawing nothing.
    std::size_t shown;
    std::string parts;
    // Stays the last field, so that rows which don't test the cut can leave it out. It limits
    // bytes: with 3, "ab" and a two-byte character stop at 2.
    std::size_t most = preview::most_shown;
  };
  const std::string six = "one\ntwo\nthree\nfour\nIt\xE2\x80\x99s five\nsix\n";
  const std::u16string wide = u"one\ntwo\nthree\nfour\nIt\u2019s five\nsix\n";
  // A place just past a line's last character is drawn as a marked space that the text doesn't
  // hold, so shown doesn't grow; one further out, such as 1:5 after "ab", gets no mark. Places may
  // come unsorted or twice.
  const Case cases[] = {
      {"from the start", bytes("ab\ncd"), PcEncoding::utf8, {}, 1, 0, 5, "ab\ncd"},
      {"two lines before the first place",
       bytes(six),
       PcEncoding::utf8,
       {{5, 3}},
       3,
       8,
       27,
       "three\nfour\nIt[\xE2\x80\x99@5:3]s five\nsix\n"},
      {"the first place the earliest",
       bytes(six),
       PcEncoding::utf8,
       {{6, 1}, {4, 2}},
       2,
       4,
       31,
       "two\nthree\nf[o@4:2]ur\nIt\xE2\x80\x99s five\n[s@6:1]ix\n"},
      {"no line before the first",
       bytes(six),
       PcEncoding::utf8,
       {{2, 1}},
       1,
       0,
       35,
       "one\n[t@2:1]wo\nthree\nfour\nIt\xE2\x80\x99s five\nsix\n"},
      {"a lone CR and CR LF end lines",
       bytes("a\rb\r\nc\nd\n"),
       PcEncoding::utf8,
       {{4, 1}},
       2,
       2,
       7,
       "b\r\nc\n[d@4:1]\n"},
      {"a place at the end of its line",
       bytes("ab\ncd"),
       PcEncoding::utf8,
       {{1, 3}},
       1,
       0,
       5,
       "ab[ @1:3]\ncd"},
      {"a place at the end of the text",
       bytes("ab"),
       PcEncoding::utf8,
       {{1, 3}},
       1,
       0,
       2,
       "ab[ @1:3]"},
      {"a place past its line's end",
       bytes("ab\ncd"),
       PcEncoding::utf8,
       {{1, 5}, {2, 1}},
       1,
       0,
       5,
       "ab\n[c@2:1]d"},
      {"one place named twice",
       bytes("ab"),
       PcEncoding::utf8,
       {{1, 2}, {1, 2}},
       1,
       0,
       2,
       "a[b@1:2]"},
      {"an ill-formed byte is one column",
       bytes("a\xFF"
             "b"),
       PcEncoding::utf8,
       {{1, 2}, {1, 3}},
       1,
       0,
       3,
       "a[\xFF@1:2][b@1:3]"},
      {"a UTF-8 mark is shown with no character",
       bytes("\xEF\xBB\xBFx\ny"),
       PcEncoding::utf8,
       {{2, 1}},
       1,
       0,
       6,
       "x\n[y@2:1]"},
      {"UTF-16 LE",
       utf16(wide, false),
       PcEncoding::utf16le,
       {{5, 3}},
       3,
       18,
       50,
       "three\nfour\nIt[\xE2\x80\x99@5:3]s five\nsix\n"},
      {"UTF-16 BE",
       utf16(wide, true),
       PcEncoding::utf16be,
       {{5, 3}},
       3,
       18,
       50,
       "three\nfour\nIt[\xE2\x80\x99@5:3]s five\nsix\n"},
      {"UTF-16 from its start, its mark shown with it",
       utf16(u"a\nb", false),
       PcEncoding::utf16le,
       {},
       1,
       0,
       8,
       "a\nb"},
      {"Windows-1252",
       bytes("a\n\x93q\x94\n"),
       PcEncoding::windows1252,
       {{2, 1}, {2, 3}},
       1,
       0,
       6,
       "a\n[\xE2\x80\x9C@2:1]q[\xE2\x80\x9D@2:3]\n"},
      {"cut at the most shown", bytes("abcdef"), PcEncoding::utf8, {}, 1, 0, 4, "abcd", 4},
      {"cut at a whole character", bytes("ab\xC3\xA9"), PcEncoding::utf8, {}, 1, 0, 2, "ab", 3},
      {"cut at a whole UTF-16 character",
       utf16(u"a\U0001F600", false),
       PcEncoding::utf16le,
       {},
       1,
       0,
       4,
       "a",
       5},
      {"up to a zero, where the run stops",
       bytes(std::string("ab\0cd", 5)),
       PcEncoding::utf8,
       {},
       1,
       0,
       5,
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Offsets, counts and drawn parts are checked apart, since the drawn text alone would not show
    // a wrong from or shown.
    const preview::Shown shown = preview::around(c.text, c.encoding, c.places, c.most);
    EXPECT_EQ(shown.first_line, c.first_line);
    EXPECT_EQ(shown.from, c.from);
    EXPECT_EQ(shown.shown, c.shown);
    EXPECT_EQ(drawn(shown), c.parts);
  }
}

}  // namespace
