// What -t puts in for the characters the calculator lacks: the tables on
// their own, and in a conversion, where a replacement keeps the marks that
// compose with it.
#include "nearest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each char is converted to an unsigned byte, so one that is negative where char is signed still
// arrives as its UTF-8 value: "\xC3" becomes 0xC3.
Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Keeps a missing entry apart from an empty replacement: U+200B, found with size 0, gives "",
// while the snowman, not found, gives "(none)".
std::string text_of(const std::optional<nearest::Text>& found) {
  if (!found) return "(none)";
  // Only the first size bytes of the buffer belong to the text. The cast is there because iterator
  // arithmetic takes a signed offset.
  return {found->bytes.begin(), found->bytes.begin() + static_cast<std::ptrdiff_t>(found->size)};
}

TEST(Nearest, TheTablesOnTheirOwn) {
  struct Case {
    const char* why;
    char32_t character;
    // Expected results are in text_of's form, so "(none)" means that the table has no entry. No
    // row expects an entry in both tables.
    std::string generated;
    std::string typed;
  };
  // Besides ordinary entries, the rows probe the edges of a lookup: 0x201F ends a range and 0x1FFF
  // lies just below one, so a bound off by one shows up. 0x10FFFF is the highest Unicode code
  // point, past the last entry of either table.
  const Case cases[] = {
      // What students type for symbols, each a calculator text.
      {"almost equal to", 0x2248, "~=", "(none)"},
      {"asymptotically equal to", 0x2243, "~=", "(none)"},
      {"the tilde operator", 0x223C, "~", "(none)"},
      {"implies", 0x21D2, "=>", "(none)"},
      {"if and only if", 0x21D4, "<=>", "(none)"},
      {"the increment: capital delta", 0x2206, "\x84", "(none)"},
      {"logical and, the longest", 0x2227, " and ", "(none)"},
      {"logical or", 0x2228, " or ", "(none)"},
      {"identical to", 0x2261, "==", "(none)"},
      {"a black star", 0x2605, "*", "(none)"},
      {"a white star", 0x2606, "*", "(none)"},
      {"a ballot x", 0x2717, "x", "(none)"},
      {"a heavy ballot x", 0x2718, "x", "(none)"},
      {"a ballot box", 0x2610, "[ ]", "(none)"},
      {"a ballot box with a check", 0x2611, "[x]", "(none)"},
      {"a ballot box with an x", 0x2612, "[x]", "(none)"},
      {"the per mille sign", 0x2030, "o/oo", "(none)"},
      {"the fi ligature", 0xFB01, "fi", "(none)"},
      {"a run of letters, counted from its first", 0x1D41A, "a", "(none)"},
      {"a circled digit", 0x2460, "1", "(none)"},
      {"a fraction", 0x00BD, "1/2", "(none)"},
      {"the trade mark sign", 0x2122, "TM", "(none)"},
      {"a left quotation mark", 0x201C, "(none)", "\""},
      {"the last of a typed range", 0x201F, "(none)", "\""},
      {"the en dash", 0x2013, "(none)", "-"},
      {"the euro sign", 0x20AC, "(none)", "EUR"},
      {"a character of no width: dropped", 0x200B, "(none)", ""},
      {"Greek mu", 0x03BC, "(none)", "\xB5"},
      {"a snowman: neither", 0x2603, "(none)", "(none)"},
      {"just before a typed range", 0x1FFF, "(none)", "(none)"},
      {"beyond every table", 0x10FFFF, "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both tables are asked for every row, so a character that turns up in the wrong table fails
    // as well as one that is missing.
    EXPECT_EQ(text_of(nearest::generated(c.character)), c.generated);
    EXPECT_EQ(text_of(nearest::typed(c.character)), c.typed);
  }
}

struct Result {
  std::string text;  // the calculator bytes written
  charset::Converted converted;
};

// Runs one conversion into a buffer of exactly room bytes. A small room lets a test see where the
// output is cut off, and a large one keeps the limit out of the way.
Result convert(std::string_view utf8, std::size_t room, charset::Lacking lacking) {
  Bytes out(room);
  auto converted = charset::from_utf8(bytes(utf8), out, lacking);
  // Braced initializers are evaluated from left to right, so written is read before converted is
  // moved from. The text is a copy, since out ends with this function.
  return {std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(converted.written)),
          std::move(converted)};
}

// -t: each character the calculator lacks, with its marks, becomes its
// nearest calculator text, counted once.
TEST(Nearest, EachLackingCharacterInAText) {
  struct Case {
    const char* why;
    std::string utf8;
    std::string text;
    // Counts characters, not output bytes: the fi ligature writes two bytes and counts 1, and five
    // dropped characters of no width count 5. Repeats count each time, and a character written as
    // '?' goes into no_near_form instead.
    std::size_t replaced;
    std::size_t no_near_form = 0;  // of the characters, those written as '?'
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\xBF"
  // directly followed by b would be read as \xBFb. Keep the split wherever the next character is
  // 0-9, a-f or A-F.
  const Case cases[] = {
      {"nothing to replace", "caf\xC3\xA9 e\xCC\x81", "caf\xE9 \xE9", 0},
      {"marks that compose are kept, the others dropped", "e\xCC\xA3\xCC\x81", "\xE9", 1},
      {"and a character's own", "\xC7\x98", "\xFC", 1},  // u with diaeresis and acute
      {"an emoji with its variation selector is one", "\xE2\x9D\xA4\xEF\xB8\x8F", "?", 0, 1},
      {"o with a double acute", "\xC5\x91", "o", 1},
      {"s with a circumflex", "\xC5\x9D", "s", 1},
      {"the fi ligature", "\xEF\xAC\x81", "fi", 1},
      {"trade mark", "\xE2\x84\xA2", "TM", 1},
      {"a fullwidth letter", "\xEF\xBD\x86", "f", 1},
      {"mathematical letters", "\xF0\x9D\x90\x80\xF0\x9D\x90\x9A", "Aa", 2},
      {"a circled digit", "\xE2\x91\xA0", "1", 1},
      {"a fraction, its slash taken as /", "\xC2\xBD", "1/2", 1},
      {"single quotation marks", "\xE2\x80\x98\xE2\x80\x99\xE2\x80\xB2\xE2\x80\xB9", "''''", 4},
      {"double quotation marks", "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x9E\xE2\x80\xB3", "\"\"\"\"", 4},
      {"dashes", "\xE2\x80\x90\xE2\x80\x93\xE2\x80\x94\xE2\x80\x95", "----", 4},
      {"blanks", "\xC2\xA0\xE2\x80\x89\xE2\x80\xAF\xE3\x80\x80", "    ", 4},
      {"characters of no width are dropped",
       "a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF"
       "b",
       "ab", 5},
      {"sum, product and mu", "\xE2\x88\x91\xE2\x88\x8F\xCE\xBC", "\x8E\x8B\xB5", 3},
      {"bullet and euro", "\xE2\x80\xA2 5\xE2\x82\xAC", "\xB7 5EUR", 2},
      {"letters the decomposition does not split",
       "\xC5\x82\xC5\x81\xC5\x93\xC5\x92\xC4\xB3\xC4\xB2", "lLoeOEijIJ", 6},
      {"students' symbols", "a \xE2\x89\x88 b \xE2\x87\x92 p\xE2\x88\xA7q \xE2\x80\xB0",
       "a ~= b => p and q o/oo", 4},
      {"anything else", "\xE2\x98\x83\xF0\x9F\x98\x80", "??", 0, 2},
      {"and both", "\xE2\x98\x85\xE2\x98\x83", "*?", 1, 1},
      {"a mark with no base is dropped",
       "\xCC\x81"
       "a",
       "a", 1},
      {"a calculator character keeps its byte, its marks dropped", "\xC2\xB5\xCC\x81", "\xB5", 1},
      {"the same characters again, more of them than are kept at hand",
       "\xE2\x80\x9C"
       "a\xE2\x80\x9D \xE2\x80\x98"
       "b\xE2\x80\x99 \xE2\x80\x93 \xE2\x98\x83 "
       "\xE2\x80\x9C"
       "c\xE2\x80\x9D \xE2\x98\x83 \xE2\x80\x98\xE2\x80\x93",
       "\"a\" 'b' - ? \"c\" ? '-", 9, 2},
      {"a character with its mark, then alone", "\xEF\xBD\x85\xCC\x81 \xEF\xBD\x85", "\xE9 e", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // 1000 bytes is far more than any row writes, so the limit plays no part here.
    const Result result = convert(c.utf8, 1000, charset::Lacking::nearest);
    // A replacement is not a problem, and neither is a '?'; both show only in their counts.
    EXPECT_TRUE(result.converted.problems.empty());
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.converted.replaced, c.replaced);
    EXPECT_EQ(result.converted.no_near_form, c.no_near_form);
  }
  // The place of the first; bytes that are not UTF-8 are still refused.
  const Result placed =
      convert("ok\n  \xE2\x80\x9Cyes\xE2\x80\x9D", 1000, charset::Lacking::nearest);
  // Lines and columns count from 1: the quotation mark follows one line end and two blanks, so it
  // stands at 2, 3. The closing mark does not move the place.
  EXPECT_EQ(placed.converted.first_replaced.line, 2u);
  EXPECT_EQ(placed.converted.first_replaced.column, 3u);
  // And of the first character written as '?', after one replaced.
  const Result unknown =
      convert("\xE2\x80\x9C\n\xE2\x98\x83 \xF0\x9F\x98\x80", 1000, charset::Lacking::nearest);
  EXPECT_EQ(unknown.converted.first_replaced.line, 1u);
  EXPECT_EQ(unknown.converted.first_no_near_form.line, 2u);
  EXPECT_EQ(unknown.converted.first_no_near_form.column, 1u);
  EXPECT_EQ(unknown.converted.first_no_near_form.character, U'\x2603');
  // The emoji after the snowman is counted too, though the place and character stay those of the
  // snowman.
  EXPECT_EQ(unknown.converted.no_near_form, 2u);
  // The byte 0xFF occurs nowhere in valid UTF-8. The one problem is that byte, as the quotation
  // mark before it is merely replaced.
  EXPECT_EQ(convert("\xE2\x80\x9C\xFF", 1000, charset::Lacking::nearest).converted.problems.count,
            1u);
  // A replacement fills the output as far as it goes, the longest too.
  EXPECT_EQ(convert("\xC2\xBD", 2, charset::Lacking::nearest).text, "1/");
  // The replacement " and " is five bytes, so four bytes of room lose its closing blank, just as
  // "1/2" above is cut to "1/" in two.
  EXPECT_EQ(convert("\xE2\x88\xA7", 4, charset::Lacking::nearest).text, " and");
}

}  // namespace
