// The calculator's character set, composition, and the places of problems
// in UTF-8 texts.
#include "charset.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using charset::Problem;

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct Result {
  std::string text;  // the calculator bytes written
  Problem problem;   // the first problem, kind none when there is none
  charset::Converted converted;
};

Result convert(std::string_view utf8, std::size_t room = 1000,
               charset::Lacking lacking = charset::Lacking::refuse) {
  Bytes out(room);
  auto converted = charset::from_utf8(bytes(utf8), out, lacking);
  const Problem first =
      converted.problems.listed.empty() ? Problem{} : converted.problems.listed.front();
  return {std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(converted.written)),
          first, std::move(converted)};
}

// Characters and their bytes, both ways; the odd ones are why the table is
// not simply Latin-1.
TEST(Charset, CharactersAndTheirBytes) {
  struct Case {
    std::string_view utf8;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"A", 'A'},
      {"\t", 0x09},                // control characters stay what they are
      {"\xE2\xA4\xB4", 0x0B},      // U+2934, where ASCII has its vertical tab
      {"\xE2\x97\x86", 0x7F},      // U+25C6, where ASCII has DEL
      {"\xCE\xB1", 0x80},          // alpha
      {"\xCF\x80", 0x8C},          // pi
      {"\xF0\x9D\x96\xA4", 0x95},  // U+1D5A4, the exponent E
      {"\xF0\x9D\x92\x8A", 0x97},  // U+1D48A, the imaginary i
      {"x\xCC\x85", 0x9A},         // x-bar: x and a combining overline
      {"y\xCC\x85", 0x9B},
      {"\xE2\x89\xA4", 0x9C},  // less than or equal
      {"\xE2\x88\x9A", 0xA8},  // square root, where Latin-1 has the diaeresis
      {"\xC3\xA9", 0xE9},      // e acute
      {"\xC3\xBF", 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(charset::utf8_of(c.byte), c.utf8);
    const Result result = convert(c.utf8);
    EXPECT_EQ(result.problem.kind, Problem::Cause::none);
    EXPECT_EQ(result.text, std::string(1, static_cast<char>(c.byte)));
  }
}

TEST(Charset, EveryByteComesBackThroughUtf8) {
  std::string all;
  for (unsigned byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(convert(charset::utf8_of(b)).text, std::string(1, static_cast<char>(b)));
    all += static_cast<char>(b);
  }
  // All of them in one text, through the block converter and back.
  std::string utf8;
  for (const char byte : all) utf8 += charset::utf8_of(static_cast<std::uint8_t>(byte));
  Bytes out(all.size() * charset::max_utf8_per_byte);
  out.resize(charset::to_utf8(bytes(all), out.data()));
  EXPECT_EQ(std::string(out.begin(), out.end()), utf8);
  const Result back = convert(utf8, all.size());
  EXPECT_EQ(back.problem.kind, Problem::Cause::none);
  EXPECT_EQ(back.text, all);
}

TEST(Charset, InvalidUtf8IsFoundWhereItBegins) {
  struct Case {
    const char* why;
    std::string utf8;
    std::size_t line;
    std::size_t column;
  };
  const Case cases[] = {
      {"a continuation byte without a lead", "ab\x80", 1, 3},
      {"a lead without its continuation", "\xC3(", 1, 1},
      {"overlong two bytes", "\xC0\x80", 1, 1},
      {"overlong two bytes, C1", "\xC1\xBF", 1, 1},
      {"overlong three bytes", "\xE0\x80\xAF", 1, 1},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 1, 1},
      {"a surrogate", "\xED\xA0\x80", 1, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1, 1},
      {"no lead byte at all", "\xF8\x88\x80\x80\x80", 1, 1},
      {"cut at the end", "ok \xE2\x89", 1, 4},
      {"columns count characters", "\xC3\xA9\xC3\xA9\xFF", 1, 3},
      {"LF, CR LF and a lone CR end lines", "a\nb\r\nc\rd\xFF", 4, 2},
      {"a CR at the very end of a line before the fault", "a\r\xFF", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result result = convert(c.utf8);
    EXPECT_EQ(result.problem.kind, Problem::Cause::not_utf8);
    EXPECT_EQ(result.problem.line, c.line);
    EXPECT_EQ(result.problem.column, c.column);
  }
}

TEST(Charset, CharactersTheCalculatorLacksAreNamed) {
  struct Case {
    std::string utf8;
    char32_t character;
    std::size_t column;
  };
  const Case cases[] = {
      {"snow \xE2\x98\x83", 0x2603, 6},
      {"\xF0\x9F\x98\x80", 0x1F600, 1},  // beyond the BMP
      {"a\x0B", 0x0B, 2},                // the vertical tab's place holds another character
      {"\x1F", 0x1F, 1},
      {"\x7F", 0x7F, 1},
      {"a\xCC\x85", 0x0305, 2},          // an overline only combines with x and y
      {"x\xCC\x85\xCC\x85", 0x0305, 3},  // and only once
      {"ab\xEF\xBB\xBF", 0xFEFF, 3},     // a byte-order mark inside the text
      {"\xC2\xA0", 0xA0, 1},             // no-break space
      // A sequence that composes to no calculator character is taken as
      // written: the first code point without a byte is named.
      {"a\xCC\x8C", 0x030C, 2},             // a caron
      {"e\xCC\x81\xCC\xA3", 0x0301, 2},     // e acute with a dot below
      {"\xCC\x81", 0x0301, 1},              // a mark with no base
      {"\t\xCC\x81", 0x0301, 2},            // a control character is no base
      {"\xE2\x98\x83\xCC\x81", 0x2603, 1},  // the base lacks a byte: it is named
      {"y\xCC\x84\xCC\x81", 0x0301, 3},     // y-bar takes no second mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const Result result = convert(c.utf8);
    EXPECT_EQ(result.problem.kind, Problem::Cause::no_equivalent);
    EXPECT_EQ(result.problem.character, c.character);
    EXPECT_EQ(result.problem.line, 1u);
    EXPECT_EQ(result.problem.column, c.column);
  }
}

// Canonically equivalent spellings are the same calculator character, as
// are x and y with a macron.
TEST(Charset, EquivalentSpellingsAreOneCharacter) {
  struct Case {
    const char* why;
    std::string utf8;
    std::string text;
  };
  const Case cases[] = {
      {"e and U+0301", "cafe\xCC\x81", "caf\xE9"},
      {"A and a ring", "A\xCC\x8A", "\xC5"},
      {"U+212B ANGSTROM SIGN", "\xE2\x84\xAB", "\xC5"},
      {"U+2126 OHM SIGN", "\xE2\x84\xA6", "\x93"},
      {"U+0341, the acute tone mark, is U+0301", "e\xCD\x81", "\xE9"},
      {"= and a long solidus", "=\xCC\xB8", "\x9D"},
      {"x and a macron", "x\xCC\x84 = 1", "\x9A = 1"},
      {"y and a macron", "y\xCC\x84", "\x9B"},
      {"U+0233, y with a macron in one", "\xC8\xB3", "\x9B"},
      {"a mark after a run of ASCII, at the end", "abc e\xCC\x81", "abc \xE9"},
      {"after an accented letter",
       "\xC3\xA9"
       "e\xCC\x80",
       "\xE9\xE8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result result = convert(c.utf8);
    EXPECT_EQ(result.problem.kind, Problem::Cause::none);
    EXPECT_EQ(result.text, c.text);
  }
}

// Every problem is found, in the text's order; bytes that are not UTF-8 are
// one problem for each maximal ill-formed subsequence.
TEST(Charset, EveryProblemInOrder) {
  using Cause = Problem::Cause;
  struct Found {
    Cause kind;
    char32_t character;
    std::size_t line;
    std::size_t column;
  };
  struct Case {
    const char* why;
    std::string utf8;
    std::vector<Found> problems;
  };
  const Case cases[] = {
      {"characters and bytes, in order",
       "\xE2\x98\x83 \xFF\r\n\xC3\xA9\xF0\x9F\x98\x80",
       {{Cause::no_equivalent, 0x2603, 1, 1},
        {Cause::not_utf8, 0, 1, 3},
        {Cause::no_equivalent, 0x1F600, 2, 2}}},
      {"a surrogate is three subsequences",
       "\xED\xA0\x80!",
       {{Cause::not_utf8, 0, 1, 1}, {Cause::not_utf8, 0, 1, 2}, {Cause::not_utf8, 0, 1, 3}}},
      {"a sequence cut short is one, and the next character is read",
       "\xF0\x9F\x98\xC3\xA9\xFF",
       {{Cause::not_utf8, 0, 1, 1}, {Cause::not_utf8, 0, 1, 3}}},
      {"an overlong lead is one byte",
       "\xE0\x80\xAF",
       {{Cause::not_utf8, 0, 1, 1}, {Cause::not_utf8, 0, 1, 2}, {Cause::not_utf8, 0, 1, 3}}},
      {"a mark after bytes that are not UTF-8 has no base",
       "\xFF\xCC\x81",
       {{Cause::not_utf8, 0, 1, 1}, {Cause::no_equivalent, 0x0301, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const charset::Problems problems = convert(c.utf8).converted.problems;
    ASSERT_EQ(problems.listed.size(), c.problems.size());
    EXPECT_EQ(problems.count, c.problems.size());
    for (std::size_t k = 0; k < c.problems.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(problems.listed[k].kind, c.problems[k].kind);
      EXPECT_EQ(problems.listed[k].character, c.problems[k].character);
      EXPECT_EQ(problems.listed[k].line, c.problems[k].line);
      EXPECT_EQ(problems.listed[k].column, c.problems[k].column);
    }
  }
}

TEST(Charset, TenProblemsAreListedAndAllCounted) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "\x93ok\x94\n";  // a Windows text's quotation marks
  text += "\xE2\x98\x83";
  const charset::Problems problems = convert(text).converted.problems;
  EXPECT_EQ(problems.count, 25u);
  EXPECT_EQ(problems.not_utf8, 24u);
  ASSERT_EQ(problems.listed.size(), charset::Problems::max_listed);
  EXPECT_EQ(problems.listed.back().line, 5u);
  EXPECT_EQ(problems.listed.back().column, 4u);
  // Problems are looked for in what fits: nothing after a full output.
  EXPECT_EQ(convert("abc\xFF", 3).converted.problems.count, 0u);
  EXPECT_EQ(convert("ab\xFF\xFF", 3).converted.problems.count, 2u);
}

// A Windows-1252 text converts as the UTF-8 it stands for: the same
// calculator bytes, the same problems at the same places (of its own
// encoding where the twin holds what is not UTF-8), the same replacements
// and counts, and the same end.
TEST(Charset, Windows1252ConvertsAsItsUtf8Twin) {
  using charset::Lacking;
  using charset::Reach;
  using encodings::PcEncoding;
  std::string every_byte;
  for (unsigned value = 1; value < 256; ++value) every_byte += static_cast<char>(value);
  const std::string texts[] = {
      "Caf\xE9 \x93quoted\x94 5\x80\r\nline two \x96 x\x97y \x93"
      "again\x94",
      "a\x81"
      "b\r\n\x8D"
      "c\rd\n\x9D",
      // Bytes that would be one UTF-8 character each are two and three columns.
      "\xC3\xA9\x81\xE2\x82\xAC\x81\x93",
      // More characters to replace than the last ones replaced, again and again.
      "\x93\x94\x91\x92\x96\x97\x85\x89\x93\x94\x91\x92\x99\x93\x85",
      std::string("ab\x93\r\n\x94\0\x93", 7),
      every_byte + "\r\n" + every_byte,
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Bytes in = bytes(text);
    const Bytes twin_text = encodings::utf8_twin(in, PcEncoding::windows1252);
    for (const Lacking lacking : {Lacking::refuse, Lacking::nearest})
      for (const Reach reach : {Reach::every_problem, Reach::first_problem})
        for (const std::size_t room : {std::size_t{4096}, std::size_t{5}}) {
          SCOPED_TRACE(testing::Message()
                       << (lacking == Lacking::nearest ? "-t" : "") << " reach "
                       << (reach == Reach::first_problem ? 1 : 0) << " room " << room);
          Bytes ours(room);
          Bytes theirs(room);
          const auto direct = charset::from_text(in, PcEncoding::windows1252, ours, lacking, reach);
          const auto twin = charset::from_utf8(twin_text, theirs, lacking, reach);
          ours.resize(direct.written);
          theirs.resize(twin.written);
          EXPECT_EQ(ours, theirs);
          EXPECT_EQ(direct.problems.count, twin.problems.count);
          EXPECT_EQ(direct.problems.undecodable, twin.problems.undecodable);
          ASSERT_EQ(direct.problems.listed.size(), twin.problems.listed.size());
          for (std::size_t k = 0; k < direct.problems.listed.size(); ++k) {
            const Problem& a = direct.problems.listed[k];
            const Problem& b = twin.problems.listed[k];
            EXPECT_EQ(a.kind, b.kind == Problem::Cause::not_utf8 ? Problem::Cause::not_windows1252
                                                                 : b.kind);
            EXPECT_EQ(a.character, b.character);
            EXPECT_EQ(a.byte, b.byte);
            EXPECT_EQ(a.line, b.line);
            EXPECT_EQ(a.column, b.column);
          }
          EXPECT_EQ(direct.replaced, twin.replaced);
          EXPECT_EQ(direct.first_replaced.line, twin.first_replaced.line);
          EXPECT_EQ(direct.first_replaced.column, twin.first_replaced.column);
          EXPECT_EQ(direct.no_near_form, twin.no_near_form);
          EXPECT_EQ(direct.first_no_near_form.line, twin.first_no_near_form.line);
          EXPECT_EQ(direct.first_no_near_form.column, twin.first_no_near_form.column);
          EXPECT_EQ(direct.first_no_near_form.character, twin.first_no_near_form.character);
          EXPECT_EQ(direct.replacements, twin.replacements);
          EXPECT_EQ(direct.ended, twin.ended);
          EXPECT_EQ(direct.end.line, twin.end.line);
          EXPECT_EQ(direct.end.column, twin.end.column);
          EXPECT_EQ(direct.filled, twin.filled);
        }
  }
}

TEST(Charset, TextEndsAtZeroAndLosesItsByteOrderMark) {
  struct Case {
    const char* why;
    std::string utf8;
    std::string text;
  };
  const Case cases[] = {
      {"a mark at the start is dropped",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9",
       "Caf\xE9"},
      {"nothing after a zero byte is looked at", std::string("ab\0\xFF\xFE", 5), "ab"},
      {"line ends pass unchanged", "a\r\nb\nc\r", "a\r\nb\nc\r"},
      {"the mark's place is not counted", "\xEF\xBB\xBF\xFF", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Result result = convert(c.utf8);
    EXPECT_EQ(result.text, c.text);
    if (c.text.empty()) {
      EXPECT_EQ(result.problem.kind, Problem::Cause::not_utf8);
      EXPECT_EQ(result.problem.column, 1u);
    } else {
      EXPECT_EQ(result.problem.kind, Problem::Cause::none);
    }
  }
}

// Places as problems name them: LF, CR LF and a lone CR each end a line;
// a column is a character of UTF-8, or a byte of a text copied byte for
// byte. A conversion that ends at a zero names its place.
TEST(Charset, PlacesCountCharactersOrBytes) {
  using charset::Columns;
  struct Case {
    const char* why;
    std::string_view text;
    std::size_t offset;
    Columns columns;
    std::size_t line;
    std::size_t column;
  };
  const Case cases[] = {
      {"the start", "abc", 0, Columns::per_byte, 1, 1},
      {"after CR LF", "ab\r\ncd", 5, Columns::per_byte, 2, 2},
      {"a lone CR and a lone LF", "a\rb\nc", 4, Columns::per_byte, 3, 1},
      {"an accent is one character", "\xC3\xA9x", 2, Columns::per_character, 1, 2},
      {"and two bytes", "\xC3\xA9x", 2, Columns::per_byte, 1, 3},
      {"beyond the text: its end", "ab", 9, Columns::per_byte, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Problem place = charset::place_of(bytes(c.text), c.offset, c.columns);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.column, c.column);
  }
  const Result ended = convert(std::string_view("\xC3\xA9\nab\0cd", 8));
  EXPECT_TRUE(ended.converted.ended);
  EXPECT_EQ(ended.converted.end.line, 2u);
  EXPECT_EQ(ended.converted.end.column, 3u);
}

TEST(Charset, ConversionStopsWhenTheOutputIsFull) {
  const Result result = convert("\xC3\xA9\xC3\xA9\xC3\xA9\xFF", 2);
  EXPECT_EQ(result.text, "\xE9\xE9");
  EXPECT_EQ(result.problem.kind, Problem::Cause::none);  // what follows is not looked at
}

TEST(Charset, NamesAndTheirPrefixes) {
  EXPECT_EQ(charset::to_calculator("caf\xC3\xA9"), "caf\xE9");
  EXPECT_EQ(charset::to_calculator("x\xCC\x85"), "\x9A");
  EXPECT_EQ(charset::to_calculator("\xEF\xBB\xBFname"), std::nullopt);  // no mark dropped in a name
  EXPECT_EQ(charset::to_calculator("\xE2\x98\x83"), std::nullopt);
  EXPECT_EQ(charset::to_calculator("\xC3"), std::nullopt);

  const auto prefix = charset::calculator_prefix("\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris", 8);
  ASSERT_TRUE(prefix);
  EXPECT_EQ(prefix->calculator, "\xE9t\xE9 \xE0 Pa");
  EXPECT_EQ(prefix->pc_bytes, 11u);
  // An overline after the last letter still belongs to it.
  const auto bar = charset::calculator_prefix("abcdefgx\xCC\x85yz", 8);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->calculator, "abcdefg\x9A");
  EXPECT_EQ(bar->pc_bytes, 10u);
  // What lies beyond the prefix is not converted, so it cannot fail it.
  EXPECT_TRUE(charset::calculator_prefix("abcdefgh\xE2\x98\x83", 8));
  EXPECT_FALSE(charset::calculator_prefix("abc\xE2\x98\x83", 8));
  // A decomposed name is composed, and the marks of its last character go with it.
  EXPECT_EQ(charset::to_calculator("cafe\xCC\x81"), "caf\xE9");
  const auto decomposed = charset::calculator_prefix("abcdefge\xCC\x81xyz", 8);
  ASSERT_TRUE(decomposed);
  EXPECT_EQ(decomposed->calculator, "abcdefg\xE9");
  EXPECT_EQ(decomposed->pc_bytes, 10u);
  EXPECT_EQ(charset::to_calculator("\xE2\x80\x99s"), std::nullopt);  // names are never replaced
}

}  // namespace
