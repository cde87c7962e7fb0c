// Black-box tests of texts from everywhere: spellings that are the same
// character, every problem of a text named in one run, -t and its nearest
// characters, and the notes for texts and files that are not what they seem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "example_file.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

using testing_support::Converted;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using testing_support::to_calc;
using testing_support::cli::bad_option;
using testing_support::cli::banner;
using testing_support::cli::converting;
using testing_support::cli::text_of;
using testing_support::cli::to_calc_progress;
using testing_support::cli::to_pc_progress;
using testing_support::cli::windows_text_route;

// A Mac's decomposed "café" converts with -u alone, and so do the other
// spellings of the calculator's characters.
TEST(TextsFromEverywhere, EquivalentSpellingsConvertWithUtf8) {
  struct Case {
    const char* why;
    std::string pc;
    std::string calculator;
  };
  const Case cases[] = {
      {"e and U+0301, as macOS writes it", "cafe\xCC\x81\n", " caf\xE9\r "},
      {"x and y with a macron", "x\xCC\x84 y\xCC\x84 \xC8\xB3\n", " \x9A \x9B \x9B\r "},
      {"the Angstrom and ohm signs", "\xE2\x84\xAB \xE2\x84\xA6\n", " \xC5 \x93\r "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, {"-u", "-l"});
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text_of(run.file), c.calculator);
  }
}

// Follows decomposed spellings into the header's name fields and the description, where they must
// arrive as single calculator bytes, and into the output's file name, which must stay as the PC
// spelled it.
TEST(TextsFromEverywhere, DecomposedNamesAndDescriptions) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "Windows hands a program its arguments in the ANSI code page, not UTF-8";
  TempDir dir;
  dir.write("cafe\xCC\x81.txt", "text");
  // The variable is composed; the output keeps the PC's spelling.
  const Outcome derived = run_mirvex({"-ic", "cafe\xCC\x81.txt", "-u"}, "", dir.path());
  EXPECT_EQ(derived.status, 0);
  const std::string file = dir.read("cafe\xCC\x81.89t");
  // The length 8 is passed explicitly because the field is filled up with zero bytes; built from
  // the literal alone, the string would stop after the E9 and the comparison would fail.
  EXPECT_EQ(file.substr(varfile::varname_offset, 8), std::string("caf\xE9\0\0\0\0", 8));
  // Eight characters as the calculator counts them, a letter and its mark one.
  const std::string resume = "Re\xCC\x81sume\xCC\x81";
  dir.write(resume + "12345.txt", "text");
  ASSERT_EQ(run_mirvex({"-ic", resume + "12345.txt", "-u"}, "", dir.path()).status, 0);
  // The expected name is written as two literals because a hex escape takes in the digits that
  // follow it: \xE912 would be read as one number.
  EXPECT_EQ(dir.read(resume + "12.89t").substr(varfile::varname_offset, 8),
            "R\xE9sum\xE9"
            "12");

  // One run covers the three other ways in: -v for the variable, -f for the folder, and -d, which
  // takes the description from standard input. There the e and its mark come as separate
  // characters and must still end up as the one byte E9.
  const Outcome given = run_mirvex(
      {"-ic", "cafe\xCC\x81.txt", "-u", "-v", "x\xCC\x84", "-f", "A\xCC\x8A", "-o", "n.89t", "-d"},
      "e\xCC\x81\n", dir.path());
  EXPECT_EQ(given.status, 0);
  const std::string named = dir.read("n.89t");
  EXPECT_EQ(named.substr(varfile::varname_offset, 8), std::string("\x9A\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(named.substr(varfile::folder_offset, 8), std::string("\xC5\0\0\0\0\0\0\0", 8));
  // One byte of description and 39 blanks fill the field of 40; unlike the names, it is padded
  // with blanks and not with zeros.
  EXPECT_EQ(named.substr(varfile::description_offset, description_length),
            std::string("\xE9").append(39, ' '));
}

// Every problem is named in one run, ten lines at most, then the count.
TEST(TextsFromEverywhere, EveryProblemAtOnce) {
  const std::string snowman = "\xE2\x98\x83";
  std::string twelve_snowmen;
  std::string twelve_quotes;  // a Windows text: bytes that are not UTF-8
  std::string listed_snowmen;
  std::string listed_quotes;
  for (int i = 1; i <= 12; ++i) {
    twelve_snowmen += snowman + "\n";
    twelve_quotes += "\x93\n";
    if (i <= 10) {
      listed_snowmen += "  character U+2603 at line " + std::to_string(i) +
                        ", column 1 has no calculator equivalent\n";
      listed_quotes += "  text is not UTF-8 at line " + std::to_string(i) + ", column 1\n";
    }
  }
  // Read as Windows-1252, the quotation marks are characters the calculator
  // lacks: -w converts with -t, and the note says so once.
  const std::string windows_note =
      "mirvex: note: this text does not look like UTF-8; a Windows text converts with -w, or is " +
      windows_text_route() + "; this one converts it: mirvex -ic t.txt -w -t -l\n";
  const std::string windows_fix =
      "mirvex: note: this text is Windows-1252, which -w reads, and -t replaces what the "
      "calculator lacks by its nearest characters: mirvex -ic t.txt -w -t -l\n";
  // Characters the calculator lacks, and nothing else: -t converts them,
  // and -l keeps the lines that end in LF alone.
  const std::string nearest_note =
      "mirvex: note: -t replaces them by their nearest characters: mirvex -ic t.txt -t -l\n";
  const std::string no_fix = "mirvex: note: no fix was found that converts this text\n";
  struct Case {
    const char* why;
    std::string pc;
    std::string messages;  // after "Files opened"
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"in the text's order", "caf\xE9 " + snowman + "\r\na\xCC\x8C",
       "  text is not UTF-8 at line 1, column 4\n"
       "  character U+2603 at line 1, column 6 has no calculator equivalent\n"
       "  character U+030C at line 2, column 2 has no calculator equivalent\n",
       no_fix, 13},
      {"twelve characters: ten lines and a count", twelve_snowmen,
       listed_snowmen + "  and 2 more\n", nearest_note, 13},
      {"twelve bytes that are not UTF-8: a note for Windows texts", twelve_quotes,
       listed_quotes + "  and 2 more\n", windows_note, 13},
      // Too few for the note, not for the advice.
      {"ten of them: no note", twelve_quotes.substr(0, 20), listed_quotes, windows_fix, 13},
      // -t would mend the character, and then the text is too long.
      {"a problem within the limit, in a text that is too long", snowman + std::string(70000, 'a'),
       "  character U+2603 at line 1, column 1 has no calculator equivalent\n", no_fix, 13},
      {"a problem beyond the limit: too long, as today", std::string(70000, 'a') + snowman,
       "  text can not be longer than 65509 characters\n", no_fix, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, {"-u"});
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.messages);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.entries, std::vector<std::string>{"t.txt"});  // no output file
  }
}

// Notes copied from a phone or a web page convert with -t.
TEST(TextsFromEverywhere, NearestCharactersWithT) {
  const std::string notes =
      "Shopping \xE2\x80\x94 \xE2\x80\x9C"
      "caf\xC3\xA9\xE2\x80\x9D, it\xE2\x80\x99s \xC2\xBD "
      "\xE2\x82\xAC\n"
      "\xE2\x9D\xA4\xEF\xB8\x8F \xF0\x9F\x98\x80 e\xCC\xA3\xCC\x81\xE2\x80\x8B\n";
  const std::string on_calc = " Shopping - \"caf\xE9\", it's 1/2 EUR\r ? ? \xE9\r ";
  const std::string note =
      "mirvex: note: 8 characters without a calculator equivalent were replaced by their "
      "nearest, the first at line 1, column 10\n"
      "mirvex: note: 2 characters have no near form and are written as ?: the first "
      "'\xE2\x9D\xA4' (U+2764) at line 2, column 1\n";
  const std::vector<std::vector<std::string>> spellings = {
      {"-t", "-l"}, {"-u", "/t", "-l"}, {"-l", "-t", "-u"}};
  for (const auto& options : spellings) {
    SCOPED_TRACE(options[1]);
    const Converted run = to_calc(notes, options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.err, note);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text_of(run.file), on_calc);
  }
  // One replaced: the note speaks of one.
  const Outcome one = to_calc("caf\xC3\xA9 \xE2\x80\x94\r\n", {"-t"});
  EXPECT_EQ(one.err,
            "mirvex: note: 1 character without a calculator equivalent was replaced by its "
            "nearest, at line 1, column 6\n");
  EXPECT_EQ(one.status, 0);
  // Symbols students type gain their nearest; a character of no near form
  // is told apart, by itself and where it stands.
  const Converted student =
      to_calc("a \xE2\x89\x88 b\r\nc \xE2\x87\x92 d \xF0\x9F\x98\x80", {"-t"});
  EXPECT_EQ(student.err,
            "mirvex: note: 2 characters without a calculator equivalent were replaced by their "
            "nearest, the first at line 1, column 3\n"
            "mirvex: note: 1 character has no near form and is written as ?: '\xF0\x9F\x98\x80' "
            "(U+1F600) at line 2, column 7\n");
  EXPECT_EQ(student.status, 0);
  EXPECT_EQ(text_of(student.file), " a ~= b\r c => d ?");
  // Nothing replaced: no note.
  const Outcome plain = to_calc("caf\xC3\xA9\r\n", {"-t"});
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.status, 0);
  // A text that grows when replaced, with nothing beside it to spare, is
  // written whole.
  const Converted grown = to_calc("a\xC2\xBD", {"-t"});
  EXPECT_EQ(grown.status, 0);
  EXPECT_EQ(text_of(grown.file), " a1/2");
  const Converted fractions = to_calc("\xC2\xBD\xC2\xBD\xC2\xBD", {"-t"});
  EXPECT_EQ(fractions.status, 0);
  EXPECT_EQ(text_of(fractions.file), " 1/21/21/2");
  // Bytes that are not UTF-8 are still refused. As many stray bytes as
  // UTF-8 sequences make a Windows text, which -w reads.
  const Outcome bad = to_calc("\xE2\x80\x9C\xFF\r\n", {"-t"});
  EXPECT_EQ(bad.out, converting("t.txt", "t.89t") +
                         "  Files opened\n  text is not UTF-8 at line 1, column 2\n");
  EXPECT_EQ(bad.err,
            "mirvex: note: this text is Windows-1252, which -w reads: mirvex -ic t.txt -t -w\n");
  EXPECT_EQ(bad.status, 13);
  // With more of them, a UTF-8 text with a stray byte: no -w.
  const Outcome stray = to_calc("\xE2\x80\x9C\xE2\x80\x9D\xFF\r\n", {"-t"});
  EXPECT_EQ(stray.err, "mirvex: note: no fix was found that converts this text\n");
  EXPECT_EQ(stray.status, 13);
}

// -t follows the rules of the other options, and -ip -t is -ip -u.
TEST(TextsFromEverywhere, TheOptionT) {
  TempDir dir;
  dir.write("n.txt", "\xE2\x80\x9Cx\xE2\x80\x9D\r\n");
  const Outcome before_file = run_mirvex({"-ic", "-t", "n.txt"}, "", dir.path());
  EXPECT_EQ(before_file.out, converting("n.txt", "n.89t") + to_calc_progress);
  EXPECT_EQ(text_of(dir.read("n.89t")), " \"x\"\r ");
  // The two spellings are one option, so the second counts as a repeat. The message quotes it as
  // it was typed, /t, and nothing is converted.
  const Outcome twice = run_mirvex({"-ic", "n.txt", "-t", "/t"}, "", dir.path());
  EXPECT_EQ(twice.out, banner + bad_option("/t"));
  EXPECT_EQ(twice.status, 5);

  dir.write("c.txt", "caf\xC3\xA9 \xCF\x80\r\n");
  ASSERT_EQ(run_mirvex({"-ic", "c.txt", "-u"}, "", dir.path()).status, 0);
  // The -u run is the reference for the -t run, for its output file as well as for standard error.
  // The fixed string checked at the end keeps the two from being wrong in the same way.
  const Outcome u = run_mirvex({"-ip", "c.89t", "-u", "-o", "u.txt"}, "", dir.path());
  const Outcome t = run_mirvex({"-ip", "-t", "c.89t", "-o", "t.txt"}, "", dir.path());
  EXPECT_EQ(t.out, converting("c.89t", "t.txt") + to_pc_progress);
  EXPECT_EQ(t.err, u.err);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(dir.read("t.txt"), dir.read("u.txt"));
  EXPECT_EQ(dir.read("t.txt"), "caf\xC3\xA9 \xCF\x80\r\n");
}

TEST(TextsFromEverywhere, NamesAreNeverReplaced) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "Windows hands a program its arguments in the ANSI code page, not UTF-8";
  const std::string apostrophe = "it\xE2\x80\x99s";
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  // The apostrophe would become a plain one inside a text, but in a name it is an error, whether
  // the name is given by -v or -f or derived from the file. The names are checked before the
  // "Converting from" line, so the banner is followed directly by the message.
  const Case cases[] = {
      {{"-ic", "n.txt", "-t", "-v", apostrophe}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-f", apostrophe, "-t"}, "  Bad folder name\n", 10},
      {{"-ic", apostrophe + ".txt", "-t"}, "  Bad variable name\n", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TempDir dir;
    dir.write("n.txt", "text");
    dir.write(apostrophe + ".txt", "text");
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.message);
    EXPECT_EQ(run.status, c.status);
  }
  // A typed character the calculator lacks is ignored, as without -t.
  TempDir dir;
  dir.write("n.txt", "text");
  // The key string is split before the b, which is a hex digit and would otherwise be read as part
  // of the escape \x99.
  ASSERT_EQ(run_mirvex({"-ic", "n.txt", "-t", "-d"},
                       "a\xE2\x80\x99"
                       "b\n",
                       dir.path())
                .status,
            0);
  EXPECT_EQ(dir.read("n.89t").substr(varfile::description_offset, description_length),
            "ab" + std::string(38, ' '));
}

// The limit and the cursor count the text after replacement.
TEST(TextsFromEverywhere, LimitAndCursorAfterReplacement) {
  const std::string trade_mark = "\xE2\x84\xA2";  // becomes TM
  // Compared byte for byte with the program's output, so its spelling "Copyed" and the missing
  // line end after "Done" have to stay.
  const std::string done = "  Determined length of text\n  Wrote header\n  Copyed text\n  Done";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> extra;
    std::string messages;  // after "Files opened"
    int status;
  };
  // The trade mark sign is three bytes in the file and two characters on the calculator. 65507 + 2
  // is 65509, exactly the limit, and 65508 + 2 is one too many. Two zero-width spaces after 65509
  // letters add nothing, so that text fits. Positions for -p count from 1: in TM, 2 is the M and 3
  // lies beyond the end, which is refused only after the length has been determined.
  const Case cases[] = {
      {"65507 and two", std::string(65507, 'a') + trade_mark, {}, done, 0},
      {"65508 and two",
       std::string(65508, 'a') + trade_mark,
       {},
       "  text can not be longer than 65509 characters\n",
       2},
      {"dropped characters take no room",
       std::string(65509, 'a') + "\xE2\x80\x8B\xE2\x80\x8B",
       {},
       done,
       0},
      {"the cursor on the M", trade_mark, {"-p", "2"}, done, 0},
      {"the cursor beyond it",
       trade_mark,
       {"-p", "3"},
       "  Determined length of text\n"
       "  position can not be greater than the length of the text:    2\n",
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> options{"-t"};
    options.insert(options.end(), c.extra.begin(), c.extra.end());
    const Outcome run = to_calc(c.pc, options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.messages);
    EXPECT_EQ(run.status, c.status);
  }
}

// Notes on standard error for -ic, each with the command, tried, that
// does what it says; standard output is that of a run without them.
TEST(TextsFromEverywhere, NotesForTextsThatSurprise) {
  const auto mixed_note = [](const std::string& command) {
    return "mirvex: note: this text mixes CR LF and LF line ends; line 2 is the first to end in "
           "LF alone, which joins the next line; -l keeps such lines: " +
           command + "\n";
  };
  const std::string c1_note =
      "mirvex: note: this text holds bytes 0x80 to 0x9F outside UTF-8, which the calculator "
      "shows as Greek letters and symbols; a Windows text converts with -w, or is " +
      windows_text_route() + "; this one converts it: mirvex -ic t.txt -w -t\n";
  const auto utf16_note = [](const std::string& mark, const std::string& command) {
    return "mirvex: note: this text is UTF-16 (a byte-order mark " + mark +
           " starts it): run with -u: " + command + "\n";
  };
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    std::string err;
  };
  const Case cases[] = {
      {"mixed line ends", "a\r\nb\nc\r\n", {}, mixed_note("mirvex -ic t.txt -l")},
      {"mixed, with -u", "a\r\nb\nc\r\n", {"-u"}, mixed_note("mirvex -ic t.txt -u -l")},
      {"mixed, with -l: no note", "a\r\nb\nc\r\n", {"-l"}, ""},
      {"a lone CR is no CR LF: no note", "a\rb\n", {}, ""},
      // The quotation marks have no calculator character: -w with -t.
      {"a Windows text's quotation marks", "\x93Hi\x94\r\n", {}, c1_note},
      {"the last of the bytes, after UTF-8", "caf\xC3\xA9 \x9F\r\n", {}, c1_note},
      {"Latin-1 letters are not 0x80 to 0x9F: no note", "caf\xE9\r\n", {}, ""},
      // Only the note that helps: its zero bytes and LF without CR say nothing.
      {"UTF-16 without -u",
       std::string("\xFF\xFE\x93\0\n\0b\0\r\0\n\0", 12),
       {},
       utf16_note("FF FE", "mirvex -ic t.txt -t -l")},
      {"big-endian UTF-16",
       std::string("\xFE\xFF\0\xE9\0\n", 6),
       {"-l"},
       utf16_note("FE FF", "mirvex -ic t.txt -l -u")},
      {"a lone mark", "\xFF\xFE", {}, utf16_note("FF FE", "mirvex -ic t.txt -u")},
      {"UTF-16 with -u: no note", std::string("\xFF\xFEH\0i\0\r\0\n\0", 10), {"-u"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome run = to_calc(c.pc, c.options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 0);
  }
}

// -ip of files that are not what they seem: the text is given as always,
// with a note for each fact that does not hold.
TEST(TextsFromEverywhere, NotesForFilesThatAreNotWhatTheySeem) {
  namespace example = testing_support::example;
  const std::string& good = example::file;
  const auto with = [](std::string file, std::size_t offset, std::string_view bytes) {
    file.replace(offset, bytes.size(), bytes);
    return file;
  };
  // The sizes one short, as older writers left them, and its checksum
  // formula, 255 above the plain sum when the text's length ends in 252 to 255.
  const auto one_short = [](const std::string& text, bool carried) {
    const varfile::Header header{targets::TI89, "main", "t", "", 1};
    auto file =
        varfile::encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, header);
    std::string bytes(file.bytes.begin(), file.bytes.end());
    const std::size_t length = bytes.size();
    bytes[varfile::file_size_offset] = static_cast<char>((length - 1) & 0xFF);
    bytes[varfile::file_size_offset + 1] = static_cast<char>((length - 1) >> 8);
    bytes[varfile::data_size_offset] = static_cast<char>((length - 91) >> 8);
    bytes[varfile::data_size_offset + 1] = static_cast<char>((length - 91) & 0xFF);
    unsigned sum = 0;
    for (std::size_t at = varfile::data_size_offset; at < length - 2; ++at)
      sum += static_cast<unsigned char>(bytes[at]);
    if (carried) sum += 255;
    bytes[length - 2] = static_cast<char>(sum & 0xFF);
    bytes[length - 1] = static_cast<char>((sum >> 8) & 0xFF);
    return bytes;
  };
  const std::string note = "mirvex: note: ";
  const std::string sizes = note + "the size fields of this file disagree with its length of ";
  const std::string checksum = note + "the checksum of this file does not match its bytes\n";
  const std::string unterminated =
      note + "the text runs to the end of the file without its zero terminator\n";
  struct Case {
    const char* why;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {"a text variable", good, ""},
      {"sizes one short", one_short("AB\r\nC\r\n", false), ""},
      {"sizes one short, the checksum 255 above", one_short(std::string(252, 'a'), true), ""},
      {"and the plain sum there", one_short(std::string(255, 'a'), false), ""},
      {"no signature", with(good, 0, "**TI83**"),
       note +
           "this file has no **TI89**, **TI92**, **TI92P* or **V200** signature; its bytes after "
           "offset 90 were copied\n"},
      {"the Voyage 200's own signature", with(good, 0, "**V200**"), ""},
      // One entry, and no folder: a single variable, not a group.
      {"a backup", with(good, varfile::type_offset, "\x1D"),
       note + "this variable is of type 0x1D, not 0x0B text\n"},
      {"no variable", with(good, varfile::entries_offset, std::string(1, '\0')),
       note + "this file holds 0 variables, not one: a group or backup file\n"},
      {"not text", with(good, varfile::type_offset, "\x0C"),
       note + "this variable is of type 0x0C, not 0x0B text\n"},
      {"a size field", with(good, varfile::file_size_offset, "\x70"), sizes + "102 bytes\n"},
      {"the checksum", with(good, good.size() - 1, "\x03"), checksum},
      {"no terminator", good.substr(0, example::text_end),
       sizes + "98 bytes\n" + unterminated + checksum},
      {"one byte", "*",
       note + "this file of 1 byte is shorter than a variable file can be; its bytes after offset "
              "90 were copied\n"},
      {"too short for a header", good.substr(0, 60),
       note +
           "this file of 60 bytes is shorter than a variable file can be; its bytes after offset "
           "90 were copied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("v.89t", c.file);
    const Outcome run = run_mirvex({"-ip", "v.89t"}, "", dir.path());
    EXPECT_EQ(run.out, converting("v.89t", "v.txt") + to_pc_progress);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
