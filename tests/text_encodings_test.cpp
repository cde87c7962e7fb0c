// Black-box tests of the texts Windows writes: UTF-16 with its byte-order
// mark (under -u) and Windows-1252 (-w), each held to the run of its UTF-8
// twin under -u.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

using testing_support::Converted;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using testing_support::to_calc;
using namespace testing_support::cli;

// UTF-16 code units of a text as bytes, little- or big-endian.
std::string utf16(const std::u16string& units, bool big_endian) {
  std::string out;
  for (const char16_t unit : units) {
    // U+2603 splits into 26 and 03, so it comes out as 03 26 little-endian and 26 03 big-endian. A
    // character beyond the BMP is already two units here: the bytes swap within each unit, while
    // the high surrogate stays first. No mark is added, so a caller that wants one puts it in the
    // text.
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// A unit of text, count times after one another.
std::string repeat(const std::string& unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// A student's note: accents, a decomposed e acute, x-bar, the exponent E
// (beyond the BMP: a surrogate pair), CR LF and LF line ends.
const std::string note_utf8 =
    "Caf\xC3\xA9 cafe\xCC\x81 x\xCC\x85\r\n"
    "1\xF0\x9D\x96\xA4"
    "3 \xE2\x89\xA4 \xCF\x80\n";
// The mark is an ordinary unit here, so utf16() turns it into FF FE or FE FF to suit the order
// asked for. The UTF-8 twin has none. \U takes exactly eight digits, which leaves the 3 after
// 1D5A4 a character of its own.
const std::u16string note_utf16 =
    u"\uFEFFCaf\u00E9 cafe\u0301 x\u0305\r\n1\U0001D5A43 \u2264 \u03C0\n";

TEST(Utf16, TextsWithAMarkConvertAsTheirUtf8Twin) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "UTF-16BE" : "UTF-16LE");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-u"}, {"-u", "-l"}, {"-t"}, {"-u", "-p", "14"}}) {
      SCOPED_TRACE(options.back());
      const Converted twin = to_calc(note_utf8, options);
      ASSERT_EQ(twin.status, 0);
      const Converted run = to_calc(utf16(note_utf16, big_endian), options);
      EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
      EXPECT_EQ(run.err, twin.err);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.file, twin.file);
    }
  }
  // The characters the calculator lacks are named where they stand, and
  // replaced under -t, as in UTF-8.
  const std::u16string lacking = u"\uFEFFIt\u2019s\r\n\u2603 \U0001F600!";
  const Converted refused = to_calc(utf16(lacking, false), {"-u"});
  EXPECT_EQ(refused.out,
            converting("t.txt", "t.89t") + "  Files opened\n" +
                "  character U+2019 at line 1, column 3 has no calculator equivalent\n"
                "  character U+2603 at line 2, column 1 has no calculator equivalent\n"
                "  character U+1F600 at line 2, column 3 has no calculator equivalent\n");
  EXPECT_EQ(refused.status, 13);
  const Converted replaced = to_calc(utf16(lacking, true), {"-t"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(text_of(replaced.file), " It's\r ? ?!");
}

TEST(Utf16, WhatIsNotUtf16IsRefusedWithItsPlace) {
  struct Case {
    const char* why;
    std::string pc;
    std::string messages;  // after "Files opened"
    int status;
  };
  const std::string le_mark = "\xFF\xFE";
  const Case cases[] = {
      {"a lone low surrogate", le_mark + utf16(u"ab\r\nc", false) + std::string("\x00\xDC", 2),
       "  text is not UTF-16 at line 2, column 2\n", 13},
      {"a high surrogate before no low one",
       le_mark + std::string("\x00\xD8", 2) + utf16(u"x", false) + std::string("\x3D\xD8", 2),
       "  text is not UTF-16 at line 1, column 1\n  text is not UTF-16 at line 1, column 3\n", 13},
      {"an odd last byte", "\xFE\xFF" + utf16(u"ok\n", true) + "\x41",
       "  text is not UTF-16 at line 2, column 1\n", 13},
      {"a problem of each kind, in order",
       le_mark + utf16(u"\u2603", false) + std::string("\x00\xDC", 2) + "\x41",
       "  character U+2603 at line 1, column 1 has no calculator equivalent\n"
       "  text is not UTF-16 at line 1, column 2\n"
       "  text is not UTF-16 at line 1, column 3\n",
       13},
      {"a zero character ends the text",
       le_mark + utf16(u"abc", false) + std::string(2, '\0') + utf16(u"defg", false) +
           std::string("\x00\xDC", 2),
       "  Determined length of text\n  Wrote header\n  Copyed text\n  Done", 0},
      {"also where it stands alone", le_mark + std::string("A\0\0\0\x00\xDC", 6),
       "  Determined length of text\n  Wrote header\n  Copyed text\n  Done", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, {"-u"});
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.messages);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.entries.size(), c.status == 0 ? 2u : 1u);
  }
}

// A Windows-1252 text of every byte the calculator has a character for,
// and its UTF-8 twin as iconv writes it.
struct Windows1252Text {
  std::string bytes;
  std::string utf8;
};
// Both members must change together, character for character. Bytes from A0 up equal their code
// points, so E9 is U+00E9, or C3 A9. 0x85 does not: it is U+2026, or E2 80 A6, and so shows that a
// real table is used and not plain Latin-1.
Windows1252Text windows_note() {
  return {
      "Caf\xE9 \xE0 10\xB0, \xBF\xA1s\xED!\r\n\xAB\xC5ngstr\xF6m\xBB \xB5m \xD7 2\r\n"
      "\x85 \xA3 5 \xB1 1\xB2",
      "Caf\xC3\xA9 \xC3\xA0 10\xC2\xB0, \xC2\xBF\xC2\xA1s\xC3\xAD!\r\n\xC2\xAB\xC3\x85ngstr"
      "\xC3\xB6m\xC2\xBB \xC2\xB5m \xC3\x97 2\r\n\xE2\x80\xA6 \xC2\xA3 5 \xC2\xB1 1\xC2\xB2"};
}

TEST(Windows1252, ConvertsAsItsUtf8TwinUnderU) {
  const Windows1252Text note = windows_note();
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-w"}, {"/w", "-l"}, {"-t", "-w"}, {"-w", "-p", "40"}}) {
    SCOPED_TRACE(options.front());
    std::vector<std::string> twin_options{"-u"};
    twin_options.insert(twin_options.end(), options.begin() + 1, options.end());
    if (options.front() == "-t") twin_options = {"-t"};
    const Converted twin = to_calc(note.utf8, twin_options);
    ASSERT_EQ(twin.status, 0);
    const Converted run = to_calc(note.bytes, options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file, twin.file);
  }
  // Its quotation marks, dashes and euro sign the calculator lacks: named,
  // or replaced under -t.
  const std::string quotes = "\x93Hi\x94 \x96 5\x80\r\n";
  const Converted refused = to_calc(quotes, {"-w"});
  EXPECT_EQ(refused.out,
            converting("t.txt", "t.89t") + "  Files opened\n" +
                "  character U+201C at line 1, column 1 has no calculator equivalent\n"
                "  character U+201D at line 1, column 4 has no calculator equivalent\n"
                "  character U+2013 at line 1, column 6 has no calculator equivalent\n"
                "  character U+20AC at line 1, column 9 has no calculator equivalent\n");
  EXPECT_EQ(refused.err,
            "mirvex: note: -t replaces them by their nearest characters: mirvex -ic t.txt -w -t\n");
  EXPECT_EQ(refused.status, 13);
  const Converted replaced = to_calc(quotes, {"-w", "-t"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(text_of(replaced.file), " \"Hi\" - 5EUR\r ");
  EXPECT_EQ(replaced.err,
            "mirvex: note: 4 characters without a calculator equivalent were replaced by their "
            "nearest, the first at line 1, column 1\n");
  // A UTF-8 text given -w is read as the bytes it is, with a note, whether
  // they convert or not; the command it names reads UTF-8, never -w -t,
  // which would turn its letters into others, and is given once.
  const std::string utf8_note =
      "mirvex: note: this text holds UTF-8 characters, read byte for byte as Windows-1252; -u "
      "reads UTF-8: mirvex -ic t.txt -u\n";
  const Converted latin = to_calc("Caf\xC3\xA9\r\n", {"-w"});
  EXPECT_EQ(latin.status, 0);
  EXPECT_EQ(latin.err, utf8_note);
  EXPECT_EQ(text_of(latin.file), " Caf\xC3\xA9\r ");
  const Converted lacking = to_calc(note.utf8, {"-w"});
  EXPECT_EQ(lacking.status, 13);
  EXPECT_EQ(lacking.err, utf8_note);
}

TEST(Windows1252, UndefinedBytesAndOtherMarksAreRefused) {
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    std::string messages;  // after "Files opened"
    std::string err;       // what to do next
  };
  const std::string no_fix = "mirvex: note: no fix was found that converts this text\n";
  const Case cases[] = {
      {"the five undefined bytes",
       "\x81\r\nab\x8D\x8F\n\x90 \x9D",
       {"-w"},
       "  byte 0x81 at line 1, column 1 is not a Windows-1252 character\n"
       "  byte 0x8D at line 2, column 3 is not a Windows-1252 character\n"
       "  byte 0x8F at line 2, column 4 is not a Windows-1252 character\n"
       "  byte 0x90 at line 3, column 1 is not a Windows-1252 character\n"
       "  byte 0x9D at line 3, column 3 is not a Windows-1252 character\n",
       no_fix},
      {"not replaced under -t",
       "ok\x81",
       {"-t", "-w"},
       "  byte 0x81 at line 1, column 3 is not a Windows-1252 character\n",
       no_fix},
      {"a UTF-8 mark",
       "\xEF\xBB\xBFnotes",
       {"-w"},
       "  text is not Windows-1252: the UTF-8 byte-order mark EF BB BF starts it; run with -u\n",
       "mirvex: note: this text is UTF-8, which -u reads: mirvex -ic t.txt -u\n"},
      // Its odd last byte is no UTF-16 either.
      {"a UTF-16 mark",
       "\xFF\xFEn",
       {"-w"},
       "  text is not Windows-1252: the UTF-16 byte-order mark FF FE starts it; run with -u\n",
       no_fix},
      {"a big-endian one",
       std::string("\xFE\xFF\0n", 4),
       {"-t", "-w"},
       "  text is not Windows-1252: the UTF-16 byte-order mark FE FF starts it; run with -u\n",
       "mirvex: note: this text is UTF-16, which -u reads: mirvex -ic t.txt -t\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, c.options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.messages);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 13);
    EXPECT_EQ(run.entries.size(), 1u);
  }
}

// -w keeps the rules of the options: one encoding a text, and none for -ip.
TEST(Windows1252, OptionRules) {
  struct Case {
    std::vector<std::string> args;
    std::string out;  // after the banner
    int status;
  };
  // Spelled out without converting(), whose text already begins with the banner that the check
  // below adds for every case.
  const std::string converted = "Converting from t.txt to t.89t\n" + to_calc_progress;
  // The option named is the one that comes too late: -u -w blames -w, and -w -u blames -u. /w and
  // -w count as the same option, and the message repeats the spelling typed. With -ip, -w is
  // refused wherever it stands, and ahead of the complaint about -f: status 5 with -w, 6 without
  // it.
  const Case cases[] = {
      {{"-ic", "t.txt", "-w"}, converted, 0},
      {{"/w", "-ic", "t.txt"}, converted, 0},
      {{"-ic", "-w", "t.txt"}, converted, 0},
      {{"-ic", "-w", "-l", "t.txt"}, converted, 0},
      {{"-ic", "t.txt", "-w", "-t"}, converted, 0},
      {{"-ic", "t.txt", "-w", "-w"}, bad_option("-w"), 5},
      {{"-ic", "-w", "/w", "t.txt"}, bad_option("/w"), 5},
      {{"-ic", "t.txt", "-u", "-w"}, bad_option("-w"), 5},
      {{"-ic", "t.txt", "-w", "-u"}, bad_option("-u"), 5},
      {{"-ic", "t.txt", "-t", "-u", "-w"}, bad_option("-w"), 5},
      {{"-ip", "v.89t", "-w"}, bad_option("-w"), 5},
      {{"-ip", "-w", "v.89t"}, bad_option("-w"), 5},
      {{"/w", "-ip", "v.89t"}, bad_option("/w"), 5},
      {{"-ip", "v.89t", "-w", "-f", "work"}, bad_option("-w"), 5},
      {{"-ip", "v.89t", "-t", "-f", "work"}, pc_options, 6},
      {{"-ip", "v.89t", "-f", "work"}, pc_options, 6},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    TempDir dir;
    // Both inputs are there in every case, so a status can come from the options and not from a
    // missing file.
    dir.write("t.txt", "Caf\xE9\r\n");
    dir.write("v.89t", testing_support::cli::notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.out);
    EXPECT_EQ(run.status, c.status);
  }
}

// Names are typed and stored as under -u: UTF-8 on the command line,
// whatever the text's encoding.
TEST(Windows1252, NamesAreReadAsUtf8) {
  TempDir dir;
  dir.write("caf\xC3\xA9.txt", "\xE9t\xE9\r\n");
  const Outcome derived = run_mirvex({"-ic", "caf\xC3\xA9.txt", "-w"}, "", dir.path());
  EXPECT_EQ(derived.out, converting("caf\xC3\xA9.txt", "caf\xC3\xA9.89t") + to_calc_progress);
  ASSERT_EQ(derived.status, 0);
  const std::string file = dir.read("caf\xC3\xA9.89t");
  // The name's five UTF-8 bytes become four calculator bytes, and zeros fill the field of eight.
  // The length is given so that those zeros are compared too.
  EXPECT_EQ(file.substr(varfile::varname_offset, 8), std::string("caf\xE9\0\0\0\0", 8));
  EXPECT_EQ(text_of(file), " \xE9t\xE9\r ");

  // -w comes after the names it must not affect. In the fields checked below, pi is 8C and each e
  // acute E9, as -u would store them.
  const Outcome given = run_mirvex(
      {"-ic", "caf\xC3\xA9.txt", "-v", "\xCF\x80r", "-f", "\xC3\xA9t\xC3\xA9", "-w", "-o", "n.89t"},
      "", dir.path());
  ASSERT_EQ(given.status, 0);
  const std::string named = dir.read("n.89t");
  EXPECT_EQ(named.substr(varfile::varname_offset, 8), std::string("\x8Cr\0\0\0\0\0\0", 8));
  EXPECT_EQ(named.substr(varfile::folder_offset, 8), std::string("\xE9t\xE9\0\0\0\0\0", 8));
}

// A text longer than what is read of it: where -t drops most of what was
// read, the rest is not lost but the text refused as too long; the last
// character read is whole, so no problem is made up where the read ends.
TEST(Utf16, TextsLongerThanTheirReadAreNeverCutShort) {
  const std::string acute = "\xCC\x81";
  const std::string no_width = utf16(u"\u200B", false);
  std::string snowmen;
  for (int column = 1; column <= 10; ++column)
    snowmen += "  character U+2603 at line 1, column " + std::to_string(column) +
               " has no calculator equivalent\n";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    std::string messages;  // after "Files opened"
    int status;
  };
  const Case cases[] = {
      {"UTF-8 marks dropped under -t",
       "ab" + repeat(acute, 200000) + "xyz",
       {"-t"},
       "  text can not be longer than 65509 characters\n",
       2},
      {"UTF-16 characters of no width",
       "\xFF\xFE" + repeat(no_width, 200000) + utf16(u"xyz", false),
       {"-t"},
       "  text can not be longer than 65509 characters\n",
       2},
      {"one that ends before: what follows its end does not count",
       "ab" + repeat(acute, 1000) + std::string(1, '\0') + std::string(300000, 'x'),
       {"-t"},
       "  Determined length of text\n  Wrote header\n  Copyed text\n  Done",
       0},
      {"problems up to the last whole UTF-8 character",
       repeat("\xE2\x98\x83", 200000),
       {"-u"},
       snowmen + "  and at least 87338 more\n",
       13},
      {"and up to the last whole surrogate pair",
       "\xFF\xFE" + utf16(u"a", false) + repeat(utf16(u"\U0001F600", false), 100000),
       {"-u"},
       "",
       13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, c.options);
    if (!c.messages.empty()) {
      EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.messages);
    } else {
      // 262044 bytes of UTF-16 after the mark: the a and 65510 whole pairs,
      // the last pair cut in two.
      EXPECT_TRUE(run.out.ends_with("  and at least 65500 more\n")) << run.out;
    }
    EXPECT_EQ(run.status, c.status);
  }
}

// The count of a text's problems is exact only when the whole text was
// looked at: where the reading stopped at the input's bound, or the
// calculator's text filled up first, there may be more.
TEST(Problems, TheCountSaysWhereItStopped) {
  const std::string ff(1, '\xFF');
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    std::string last;  // the last line on standard output
  };
  const Case cases[] = {
      // The bound is 262046 bytes: one problem each, ten of them listed.
      {"bytes that are not UTF-8, beyond the bound",
       repeat(ff, 524288),
       {"-u"},
       "  and at least 262036 more\n"},
      {"bytes that Windows-1252 leaves undefined",
       std::string(524288, '\x81'),
       {"-w"},
       "  and at least 262036 more\n"},
      // Two bytes each after the mark, the high surrogate cut at the bound left out.
      {"lone surrogates of UTF-16",
       "\xFF\xFE" + repeat(std::string("\x00\xD8", 2), 262144),
       {"-u"},
       "  and at least 131011 more\n"},
      {"a text within the bound is counted whole", repeat(ff, 1000), {"-u"}, "  and 990 more\n"},
      {"and one that ends at a zero within it, whatever follows",
       repeat(ff, 100) + std::string(1, '\0') + repeat(ff, 600000),
       {"-u"},
       "  and 90 more\n"},
      {"a calculator text full before the last problems",
       repeat(ff, 20) + std::string(varfile::max_input_needed, 'a') + repeat(ff, 20),
       {"-u"},
       "  and at least 10 more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, c.options);
    EXPECT_EQ(run.status, 13);
    EXPECT_TRUE(run.out.ends_with(c.last))
        << run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 60));
  }
}

}  // namespace
