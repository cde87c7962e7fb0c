// The name rules: the names the calculator takes and stores, the variable
// named after a file spec, and file names cut to fit a spec.
#include "names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.hpp"

namespace {

// A stand-in for an ANSI code page: Latin-1, whose bytes are the first 256
// characters, and two two-byte characters as a double-byte code page has:
// U+4E00, both of whose bytes are calculator letters, and U+4E8C, whose
// second byte is @.
std::optional<std::string> latin1(char32_t character) {
  if (character == 0x4E00) return std::string("\x88\xEA");
  if (character == 0x4E8C) return std::string("\x88@");
  if (character < 0x100) return std::string(1, static_cast<char>(character));
  return std::nullopt;
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Names of calculator bytes: letters of its set, digits and _, no digit first.
TEST(CalculatorTakesName, LettersDigitsAndUnderscoreNoDigitFirst) {
  const struct {
    std::string_view name;
    bool taken;
  } cases[] = {
      {"a", true},         // one letter
      {"Z9_", true},       // upper case, a digit and _ after the first
      {"_x", true},        // _ first
      {"\x80\x94", true},  // alpha and omega, the first and last Greek letters
      {"\xC0\xFF", true},  // A grave and y diaeresis
      {"", false},         // no name
      {"9a", false},       // a digit first
      {"0", false},        // a digit alone
      {"a b", false},      // a blank
      {"a-b", false},      // a sign
      {"a.b", false},      // a dot
      {"x\x95", false},    // the exponent E, after omega: no letter
      {"x\xD7", false},    // the sign for times
      {"x\xF7", false},    // the sign for division
      {"x\xBF", false},    // the inverted question mark, before A grave
      {"x\x7F", false},    // after the ASCII letters
      {"x@", false},       // before A
      {"x[", false},       // after Z
      {"x`", false},       // before a
      {"x{", false},       // after z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names::calculator_takes_name(c.name), c.taken);
  }
}

// The name offered for one the calculator may refuse is always one it takes.
TEST(NameTheCalculatorTakes, DropsCutsAndNeverStartsWithADigit) {
  const struct {
    std::string_view name;
    std::string_view taken;
  } cases[] = {
      {"memo", "memo"},          // taken already
      {"my notes", "mynotes"},   // a blank dropped
      {"2024note", "n2024not"},  // n before the digit, then cut at 8
      {"-2x", "n2x"},            // the first byte kept is a digit
      {"a.b-c d", "abcd"},       // signs and dots dropped
      {"Physics - Unit 4", "PhysicsU"},
      {"caf\xE9", "caf\xE9"},  // the calculator's e acute is a letter
      {"x\xD7y", "xy"},        // the sign for times is not
      {"---", "notes"},        // nothing left
      {"", "notes"},
      {"abcdefghij", "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string taken = names::name_the_calculator_takes(c.name);
    EXPECT_EQ(taken, c.taken);
    EXPECT_TRUE(names::calculator_takes_name(taken));
  }
}

// A name too long for a file spec keeps its start and its extension.
TEST(NameThatFits, CutsBeforeTheExtension) {
  const std::string physics =
      "Physics - Unit 4 - Waves and Optics - Revision notes for the test - Copy (2).txt";
  const std::string e_acutes = repeated("\xC3\xA9", 80);
  const struct {
    std::string name;
    bool utf8;
    std::string fitted;
  } cases[] = {
      {"notes.txt", false, "notes.txt"},
      {std::string(78, 'a'), false, std::string(78, 'a')},
      {std::string(79, 'a'), false, std::string(78, 'a')},  // no extension: cut at the end
      {physics, false, physics.substr(0, 74) + ".txt"},
      {e_acutes + ".txt", true, e_acutes.substr(0, 2 * 74) + ".txt"},  // 74 characters kept
      {e_acutes + ".txt", false, e_acutes.substr(0, 74) + ".txt"},     // 74 bytes kept
      {"a." + std::string(80, 'x'), false, ("a." + std::string(80, 'x')).substr(0, 78)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fitted = names::name_that_fits(c.name, c.utf8);
    EXPECT_EQ(fitted, c.fitted);
    // The run takes it, and the variable is named as from the full name's start.
    const auto varname = [&](std::string_view spec) {
      std::vector<std::string_view> args = {"-ic", spec};
      if (c.utf8) args.push_back("-u");
      const auto parsed = cmdline::parse(args, [](const std::string&) { return true; }, {});
      EXPECT_NE(parsed.result.status, Status::spec_too_long);
      return parsed.settings.varname;
    };
    EXPECT_EQ(varname(fitted), varname(c.name.substr(0, 20)));
  }
}

// Beyond ASCII the name is read as it is spelled: under -u its characters
// that the calculator's set holds as letters are kept, whatever bytes
// their UTF-8 takes; with a code page, those whose bytes there are letters.
TEST(NameTheCalculatorTakes, KeepsTheCalculatorsLettersAsSpelled) {
  using names::LocalCodePage;
  const LocalCodePage none;
  const LocalCodePage code_page = latin1;
  const struct {
    std::string_view name;
    bool utf8;
    const LocalCodePage& local;
    std::string_view taken;
  } cases[] = {
      {"my notes", true, none, "mynotes"},
      {"2nd law", true, none, "n2ndlaw"},
      {"\xE2\x80\x9Cquotes\xE2\x80\x9D", true, none, "quotes"},  // curly quotes dropped
      {"\xE2\x80\x94 notes", true, none, "notes"},               // an em dash
      {"\xF0\x9F\x98\x80 fun", true, none, "fun"},               // an emoji
      {"\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1", true, none,
       "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1"},  // delta, Greek the calculator has
      {"caf\xC3\xA9 au lait", true, none,
       "caf\xC3\xA9"
       "aula"},                                     // eight characters, nine bytes
      {"cafe\xCC\x81", true, none, "caf\xC3\xA9"},  // e and its accent are one letter
      {"\xCF\x91x", true, none, "x"},               // theta symbol: the calculator lacks it
      {"x\xCC\x85y", true, none, "xy"},             // x-bar is no letter: its mark goes
      {"2\xC3\x97"
       "3",
       true, none, "n23"},  // the sign for times
      {"a\xFF"
       "b",
       true, none, "ab"},  // a byte that is not UTF-8
      {"\xCE\xA9mega", true, none, "\xCE\xA9mega"},
      {"\xE2\x80\x94", true, none, "notes"},
      // A code page: its bytes decide, and the name stays UTF-8.
      {"my caf\xC3\xA9", false, code_page, "mycaf\xC3\xA9"},
      {"\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1", false, code_page, "notes"},
      {"\xE4\xB8\x80"
       "abc",
       false, code_page,
       "\xE4\xB8\x80"
       "abc"},                                               // two bytes, both letters
      {"abcdefg\xE4\xB8\x80", false, code_page, "abcdefg"},  // nine bytes: not cut inside
      {"1 x", false, code_page, "n1x"},
      {"a\xC3\x97"
       "b",
       false, code_page, "ab"},  // the sign for times, D7 in the code page
      {"a\xE4\xBA\x8C"
       "b",
       false, code_page, "ab"},  // one of its bytes is no letter
      {"caf\xC3\xA9 au lait", false, code_page,
       "caf\xC3\xA9"
       "aula"},  // eight bytes there
      // Bytes: the calculator's bytes as they are.
      {"caf\xE9", false, none, "caf\xE9"},
      {"\xCE\xB4", false, none, "\xCE"},  // I circumflex, and a byte that is no letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string taken = names::name_the_calculator_takes(c.name, c.utf8, c.local);
    EXPECT_EQ(taken, c.taken);
    // Given back with -v in the same spelling, it is stored as a name the
    // calculator takes, and it is taken as it is.
    const names::Stored stored = names::stored(taken, c.utf8, c.local);
    ASSERT_TRUE(stored.bytes.has_value());
    EXPECT_TRUE(names::calculator_takes_name(*stored.bytes));
    EXPECT_EQ(names::name_the_calculator_takes(taken, c.utf8, c.local), taken);
  }
}

// A name given with -v or -f as the calculator stores it, or why it cannot
// be: under -u the calculator's bytes, with a code page its bytes there, and
// a name that has none there but is stored under -u says so.
TEST(Stored, BytesOrWhyNot) {
  using Cause = NameProblem::Cause;
  const names::LocalCodePage none;
  const names::LocalCodePage code_page = latin1;
  const std::string nine_greek = repeated("\xCE\xB1", 9);  // alpha
  const struct {
    std::string typed;
    bool utf8;
    const names::LocalCodePage& local;
    std::optional<std::string> bytes;
    Cause why;
  } cases[] = {
      {"memo", false, none, "memo", Cause::empty},
      {"abcdefgh", false, none, "abcdefgh", Cause::empty},
      {"abcdefghi", false, none, std::nullopt, Cause::too_long},
      {"", false, none, std::nullopt, Cause::empty},
      {"", true, none, std::nullopt, Cause::empty},
      {"caf\xC3\xA9", true, none, "caf\xE9", Cause::empty},
      {"caf\xC3\xA9", false, none, "caf\xC3\xA9", Cause::empty},  // bytes are bytes
      {"x\xE2\x89\x88", true, none, std::nullopt, Cause::not_calculator},
      {"a\xFF", true, none, std::nullopt, Cause::not_utf8},
      {nine_greek, true, none, std::nullopt, Cause::too_long},
      {"caf\xC3\xA9", false, code_page, "caf\xE9", Cause::empty},
      {"\xE4\xB8\x80", false, code_page, "\x88\xEA", Cause::empty},
      {"\xCE\xB5\xCE\xBB", false, code_page, std::nullopt, Cause::not_in_code_page},
      // No form there, and -u does not store it either: why -u refuses it.
      {"\xCF\x91", false, code_page, std::nullopt, Cause::not_calculator},
      {nine_greek, false, code_page, std::nullopt, Cause::too_long},
      {std::string(9, 'a'), false, code_page, std::nullopt, Cause::too_long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const names::Stored stored = names::stored(c.typed, c.utf8, c.local);
    EXPECT_EQ(stored.bytes, c.bytes);
    if (!c.bytes) {
      EXPECT_EQ(stored.why, c.why);
    }
  }
}

// The variable named after a file spec: its base name up to the first dot,
// eight characters of it; the output's name converting to the PC.
TEST(Derived, FromTheSpecsBaseName) {
  using Cause = NameProblem::Cause;
  const names::LocalCodePage none;
  const names::LocalCodePage code_page = latin1;
  const struct {
    std::string spec;
    bool utf8;
    bool to_pc;
    const names::LocalCodePage& local;
    std::optional<names::Derived> name;
    Cause why;
  } cases[] = {
      {"C:\\DOCS\\LETTER.TXT", false, false, none, names::Derived{"LETTER", "LETTER"}, {}},
      {"d/A.B.C", false, false, none, names::Derived{"A", "A"}, {}},
      {"ABCDEFGHIJKL", false, false, none, names::Derived{"ABCDEFGH", "ABCDEFGH"}, {}},
      {".TXT", false, false, none, names::Derived{"", ""}, {}},
      {"caf\xC3\xA9.txt", true, false, none, names::Derived{"caf\xE9", "caf\xC3\xA9"}, {}},
      {"\xD0\x9F.txt", true, false, none, std::nullopt, Cause::not_calculator},
      {"\xD0\x9F.89t", true, true, none, names::Derived{"\xD0\x9F", "\xD0\x9F"}, {}},
      {"caf\xC3\xA9.txt", false, false, code_page, names::Derived{"caf\xE9", "caf\xC3\xA9"}, {}},
      // No form in the code page, which -u stores.
      {"\xCE\xB5\xCE\xBB.txt", false, false, code_page, std::nullopt, Cause::not_in_code_page},
      {"\xD0\x9F.txt", false, false, code_page, std::nullopt, Cause::not_calculator},
      {"\xCE\xB5\xCE\xBB.89t",
       false,
       true,
       code_page,
       names::Derived{"??", "\xCE\xB5\xCE\xBB"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    const names::DerivedOrWhy derived = names::derived(c.spec, c.utf8, c.to_pc, c.local);
    ASSERT_EQ(derived.name.has_value(), c.name.has_value());
    if (c.name) {
      EXPECT_EQ(derived.name->calculator, c.name->calculator);
      EXPECT_EQ(derived.name->pc, c.name->pc);
    } else {
      EXPECT_EQ(derived.why, c.why);
    }
  }
}

}  // namespace
