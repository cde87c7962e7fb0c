// Black-box tests of today's texts: UTF-8 characters (-u) and LF line ends
// (-l) in both directions, and the notes that point to them.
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
using testing_support::cli::bad_option;
using testing_support::cli::banner;
using testing_support::cli::converting;
using testing_support::cli::text_of;
using testing_support::cli::to_calc_progress;
using testing_support::cli::to_pc_progress;

std::string field(const std::string& file, std::size_t offset) {
  return file.substr(offset, varfile::name_field_size);
}

// A new user's text: UTF-8, LF line ends.
const std::string shopping =
    "Shopping list\n"
    "caf\xC3\xA9, f\xC3\xBCr, \xCF\x80 \xE2\x89\xA4 4\n"
    "x\xCC\x85 = 3\n";
const std::string shopping_on_calc = " Shopping list\r caf\xE9, f\xFCr, \x8C \x9C 4\r \x9A = 3\r ";

TEST(TodaysTexts, Utf8LfTextGoesToTheCalculatorAndComesBack) {
  TempDir dir;
  dir.write("list.txt", shopping);
  const Outcome there = run_mirvex({"-ic", "list.txt", "-u", "-l"}, "", dir.path());
  EXPECT_EQ(there.out, converting("list.txt", "list.89t") + to_calc_progress);
  EXPECT_EQ(there.err, "");
  EXPECT_EQ(there.status, 0);
  EXPECT_EQ(text_of(dir.read("list.89t")), shopping_on_calc);

  const Outcome back =
      run_mirvex({"/ip", "list.89t", "/u", "/l", "-o", "back.txt"}, "", dir.path());
  EXPECT_EQ(back.out, converting("list.89t", "back.txt") + to_pc_progress);
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read("back.txt"), shopping);
}

// Written the way people write them: -u and -l between -ic or -ip and the
// file are the options, unless a file of that name is there.
TEST(TodaysTexts, OptionsMayStandBeforeTheFile) {
  TempDir dir;
  dir.write("list.txt", shopping);
  const Outcome there = run_mirvex({"-ic", "-u", "-l", "list.txt"}, "", dir.path());
  EXPECT_EQ(there.out, converting("list.txt", "list.89t") + to_calc_progress);
  EXPECT_EQ(there.status, 0);
  EXPECT_EQ(text_of(dir.read("list.89t")), shopping_on_calc);
  const Outcome back = run_mirvex({"-ip", "/l", "-u", "list.89t", "-o", "b.txt"}, "", dir.path());
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read("b.txt"), shopping);

  const Outcome twice = run_mirvex({"-ic", "-u", "-u", "list.txt"}, "", dir.path());
  EXPECT_EQ(twice.out, banner + bad_option("-u"));
  EXPECT_EQ(twice.status, 5);

  dir.write("-l", "a file named -l\n");
  const Outcome named = run_mirvex({"-ic", "-l", "-o", "named.89t"}, "", dir.path());
  EXPECT_EQ(named.out, converting("-l", "named.89t") + to_calc_progress);
  EXPECT_EQ(text_of(dir.read("named.89t")), " a file named -l ");
}

// A file named like a text option right after -ic is the input, and the
// option is then not given: the text and the names are both read as bytes.
TEST(TodaysTexts, AFileNamedLikeAnOptionIsReadAsBytesWithItsNames) {
  const std::string cafe = "caf\xC3\xA9";
  // Eight bytes; under -u the euro sign is one the calculator lacks.
  const std::string name = "\xE2\x82\xAC" + cafe;
  // Without -u, Windows takes a name's bytes in its code page, 1252 here,
  // whose euro sign is the calculator's alpha.
  const bool windows = testing_support::testing_windows();
  const std::string stored = windows ? std::string(
                                           "\x80"
                                           "caf\xE9\0\0\0",
                                           8)
                                     : name;
  for (const std::string option : {"-u", "-l", "-t", "-w"}) {
    SCOPED_TRACE(option);
    // The command it offers reads the UTF-8 text with -u, and the name too:
    // the euro sign, which the calculator lacks, goes.
    const std::string refused =
        windows ? ""
                : "mirvex: note: the calculator may refuse the variable name '" + name +
                      "': it takes letters, digits and _, and no digit first; stored as given; "
                      "with one it takes: mirvex -ic " +
                      option + " -u -v '" + cafe + "' -o o.89t\n";
    TempDir dir;
    dir.write(option, cafe);
    const Outcome run = run_mirvex({"-ic", option, "-v", name, "-o", "o.89t"}, "", dir.path());
    EXPECT_EQ(run.out, converting(option, "o.89t") + to_calc_progress);
    // -u would read the name as UTF-8, and the euro sign is no letter of the calculator's.
    EXPECT_EQ(run.err, refused +
                           "mirvex: note: this text holds UTF-8 characters, copied byte for "
                           "byte; -u converts them\n");
    EXPECT_EQ(run.status, 0);
    const std::string file = dir.read("o.89t");
    EXPECT_EQ(field(file, varfile::varname_offset), stored);
    EXPECT_EQ(text_of(file), " " + cafe);
  }
}

// Each option alone does its own half.
TEST(TodaysTexts, EachOptionAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string pc;
    std::string calculator;  // from the first mark to the terminator
  };
  const Case cases[] = {
      {{"-u"},
       "\xEF\xBB\xBF"
       "caf\xC3\xA9\r\n",
       " caf\xE9\r "},           // the mark is dropped
      {{"-u"}, "a\nb", " a b"},  // LF is still a blank
      {{"-l"}, "a\nb\r\nc\rd", " a\r b\r c\r d"},
      {{"-l"}, "caf\xC3\xA9", " caf\xC3\xA9"},  // bytes pass unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.pc);
    const Converted run = to_calc(c.pc, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text_of(run.file), c.calculator);
  }
}

TEST(TodaysTexts, BackToThePc) {
  // A file as the calculator keeps it: every line mark, control characters,
  // characters beyond Latin-1 and one beyond the BMP.
  std::string file(varfile::text_offset, '*');
  file += " a\x01\x0C\t\r b\x95\x97\x0B\r\x0C\x9B\xFF\r " + std::string("\0\xE0\0\0", 4);
  struct Case {
    std::vector<std::string> args;
    std::string pc;
  };
  const Case cases[] = {
      {{}, std::string("a\x01\x0C\t\r\nb\x95\x97\x0B\r\n\x9B\xFF\r\n")},
      {{"-l"}, std::string("a\x01\x0C\t\nb\x95\x97\x0B\n\x9B\xFF\n")},
      {{"-u"},
       "a\x01\x0C\t\r\nb\xF0\x9D\x96\xA4\xF0\x9D\x92\x8A\xE2\xA4\xB4\r\ny\xCC\x85\xC3\xBF\r\n"},
      {{"-u", "-l"},
       "a\x01\x0C\t\nb\xF0\x9D\x96\xA4\xF0\x9D\x92\x8A\xE2\xA4\xB4\ny\xCC\x85\xC3\xBF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    TempDir dir;
    dir.write("v.89t", file);
    std::vector<std::string> args{"-ip", "v.89t"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, converting("v.89t", "v.txt") + to_pc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("v.txt"), c.pc);
  }
}

// A text that cannot reach the calculator is refused where it fails, and
// the disk is left as it was.
TEST(TodaysTexts, TextsThatCannotBeConvertedAreRefused) {
  struct Case {
    const char* why;
    std::string pc;
    std::string message;
  };
  const Case cases[] = {
      {"a character the calculator lacks", "first line\r\nsnow: \xE2\x98\x83\r\n",
       "  character U+2603 at line 2, column 7 has no calculator equivalent\n"},
      {"beyond the BMP: five digits", "\n\n\xF0\x9F\x98\x80",
       "  character U+1F600 at line 3, column 1 has no calculator equivalent\n"},
      {"a control character the calculator lacks", "tab\tok, vt\x0B",
       "  character U+000B at line 1, column 11 has no calculator equivalent\n"},
      {"Latin-1 is no UTF-8", "caf\xE9", "  text is not UTF-8 at line 1, column 4\n"},
      // A surrogate's bytes are three ill-formed subsequences, one column each.
      {"columns count characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xED\xA0\x80",
       "  text is not UTF-8 at line 1, column 4\n"
       "  text is not UTF-8 at line 1, column 5\n"
       "  text is not UTF-8 at line 1, column 6\n"},
      {"a lone CR ends a line", "a\rb\xC0\xAF",
       "  text is not UTF-8 at line 2, column 2\n  text is not UTF-8 at line 2, column 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const bool existing : {false, true}) {
      TempDir dir;
      dir.write("t.txt", c.pc);
      if (existing) dir.write("t.89t", "keep me");
      const auto before = dir.entries();
      const Outcome run = run_mirvex({"-ic", "t.txt", "-u"}, "y", dir.path());
      const std::string asked = existing ? testing_support::cli::question + "y\n" : std::string();
      EXPECT_EQ(run.out, converting("t.txt", "t.89t") + asked + "  Files opened\n" + c.message);
      EXPECT_EQ(run.status, 13);
      EXPECT_EQ(dir.entries(), before);
      if (existing) {
        EXPECT_EQ(dir.read("t.89t"), "keep me");
      }
    }
  }
  // A zero byte ends the text: what follows is not looked at.
  TempDir dir;
  dir.write("t.txt", std::string("ok\0\xFF\xE2\x98\x83", 7));
  EXPECT_EQ(run_mirvex({"-ic", "t.txt", "-u"}, "", dir.path()).status, 0);
  EXPECT_EQ(text_of(dir.read("t.89t")), " ok");
}

// The limit and the cursor count calculator bytes, not the PC's.
TEST(TodaysTexts, LimitAndCursorCountCalculatorBytes) {
  std::string e_acute;
  for (int i = 0; i < 65509; ++i) e_acute += "\xC3\xA9";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> extra;
    std::string message;  // after "Files opened"
    int status;
  };
  const Case cases[] = {
      {"65509 characters of two bytes each",
       e_acute,
       {"-p", "65509"},
       "  Determined length of text\n  Wrote header\n  Copyed text\n  Done",
       0},
      {"one more is too long",
       e_acute + "\xC3\xA9",
       {},
       "  text can not be longer than 65509 characters\n",
       2},
      {"far more, with a fault far behind, is too long",
       e_acute + e_acute + "\xFF",
       {},
       "  text can not be longer than 65509 characters\n",
       2},
      {"the cursor at the last character",
       "\xC3\xA9\xC3\xA9",
       {"-p", "2"},
       "  Determined length of text\n  Wrote header\n  Copyed text\n  Done",
       0},
      {"the cursor beyond it",
       "\xC3\xA9\xC3\xA9",
       {"-p", "3"},
       "  Determined length of text\n"
       "  position can not be greater than the length of the text:    2\n",
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> options{"-u"};
    options.insert(options.end(), c.extra.begin(), c.extra.end());
    const Converted run = to_calc(c.pc, options);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + "  Files opened\n" + c.message);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.file.size(), c.pc.size() / 2 + varfile::overhead);
    }
  }
}

TEST(TodaysTexts, NamesReachTheCalculatorConverted) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string output;   // the file on the PC
    std::string varname;  // the header's field
    std::string folder;
  };
  const std::string eight_e = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  const Case cases[] = {
      {{"-ic", "caf\xC3\xA9.txt", "-u"},
       "caf\xC3\xA9.txt",
       "caf\xC3\xA9.89t",
       std::string("caf\xE9\0\0\0\0", 8),
       std::string("main\0\0\0\0", 8)},
      {{"-ic", "n.txt", "-v", eight_e, "-f", "\xCF\x80x\xCC\x85", "-u"},
       "n.txt",
       eight_e + ".89t",
       std::string(8, '\xE9'),
       std::string("\x8C\x9A\0\0\0\0\0\0", 8)},
      {{"-ic", "\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris.txt", "-u"},
       "\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris.txt",
       "\xC3\xA9t\xC3\xA9 \xC3\xA0 Pa.89t",
       "\xE9t\xE9 \xE0 Pa",
       std::string("main\0\0\0\0", 8)},
      // Without -u the bytes are the name, as always: on Windows those of
      // the ANSI code page (1252 under Wine here), so é is E9 there.
      {{"-ic", "caf\xC3\xA9.txt"},
       "caf\xC3\xA9.txt",
       "caf\xC3\xA9.89t",
       testing_support::testing_windows() ? std::string("caf\xE9\0\0\0\0", 8)
                                          : std::string("caf\xC3\xA9\0\0\0", 8),
       std::string("main\0\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    dir.write(c.input, "text");
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.status, 0);
    const std::string file = dir.read(c.output);
    EXPECT_EQ(field(file, varfile::varname_offset), c.varname);
    EXPECT_EQ(field(file, varfile::folder_offset), c.folder);
  }
}

// Under -u the names shown and derived on the PC are cut between
// characters: 13 shown, 8 for the name of -ip's output.
TEST(TodaysTexts, PcNamesAreCutBetweenCharacters) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xC3\xA9";
  const std::string thirteen = fifteen.substr(0, 26);
  const std::string eight = fifteen.substr(0, 16);
  TempDir dir;
  dir.write(fifteen + ".txt", "text\r\n");
  const Outcome there = run_mirvex({"-ic", fifteen + ".txt", "-u", "-v", "x"}, "", dir.path());
  EXPECT_EQ(there.out, converting(thirteen, "x.89t") + to_calc_progress);
  EXPECT_EQ(there.status, 0);
  dir.write(fifteen + ".89t", dir.read("x.89t"));
  const Outcome back = run_mirvex({"-ip", fifteen + ".89t", "-u"}, "", dir.path());
  EXPECT_EQ(back.out, converting(thirteen, eight + ".txt") + to_pc_progress);
  EXPECT_EQ(dir.read(eight + ".txt"), "text\r\n");
}

TEST(TodaysTexts, NamesThatCannotBeConvertedAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  const std::string snowman = "\xE2\x98\x83";
  const std::string nine_e =
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  const Case cases[] = {
      {{"-ic", "n.txt", "-u", "-v", snowman}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-v", nine_e, "-u"}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-v", "caf\xE9", "-u"}, "  Bad variable name\n", 9},  // not UTF-8
      {{"-ic", "n.txt", "-f", snowman, "-u"}, "  Bad folder name\n", 10},
      {{"-ic", "n.txt", "-u", "-f"}, "  Bad folder name\n", 10},  // no value: an empty name
      {{"-ic", snowman + ".txt", "-u"}, "  Bad variable name\n", 9},
      // Without -u a name is its bytes: nine bytes are too many (on Windows
      // nine of the ANSI code page, where é is one).
      {{"-ic", "n.txt", "-v",
        testing_support::testing_windows() ? "caf" + nine_e.substr(0, 12)
                                           : "caf" + nine_e.substr(0, 6)},
       "  Bad variable name\n",
       9},
      {{"-ic", "n.txt", "-u", "-u"}, bad_option("-u"), 5},
      {{"-ic", "n.txt", "-l", "/l"}, bad_option("/l"), 5},
      {{"-ic", "n.txt", "-lu"}, bad_option("-lu"), 5},
      {{"-ic", "n.txt", "-U"}, bad_option("-U"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    dir.write("n.txt", "text");
    dir.write(snowman + ".txt", "text");
    const auto before = dir.entries();
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.message);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.entries(), before);
  }
}

// Typed through a pipe, a UTF-8 character is one key: shown as typed,
// stored as its calculator byte.
TEST(TodaysTexts, DescriptionsTypedInUtf8) {
  const std::string back9(9, '\b');
  TempDir dir;
  dir.write("n.txt", "text");
  const Outcome run =
      run_mirvex({"-ic", "n.txt", "-d", "-u"}, "\xC3\xA9\xE2\x98\x83x\xCC\x85\n", dir.path());
  EXPECT_EQ(run.out, banner + "  enter a description: <( 1/40)" + back9 + "\xC3\xA9 <( 2/40)" +
                         back9 + "x <( 3/40)" + back9 + "\bx\xCC\x85" +
                         "\nConverting from n.txt to n.89t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("n.89t").substr(varfile::description_offset, description_length),
            "\xE9\x9A" + std::string(38, ' '));
}

// Notes on standard error when a run would surprise, each with the command
// that converts as it says; never on standard output, never a different
// status.
TEST(TodaysTexts, NotesPointToTheOptions) {
  // Each gets the command that reads the text as its bytes call for.
  const auto lf_note = [](const std::string& command) {
    return "mirvex: note: the lines of this text end in LF alone and become one calculator line; "
           "-l keeps them: " +
           command + "\n";
  };
  const auto utf8_note = [](const std::string& command) {
    return "mirvex: note: this text holds UTF-8 characters, copied byte for byte; -u converts "
           "them: " +
           command + "\n";
  };
  const std::string high_note =
      "mirvex: note: this text holds bytes above 0x7F, copied byte for byte; -u writes them as "
      "UTF-8: mirvex -ip t.89t -u -o back.txt\n";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> extra;
    std::string err;
  };
  const Case cases[] = {
      {"LF lines", "a\nb\n", {}, lf_note("mirvex -ic t.txt -l")},
      {"LF lines with -l", "a\nb\n", {"-l"}, ""},
      {"CR LF lines: no note", "a\r\nb\r\n", {}, ""},
      {"UTF-8 and LF",
       "caf\xC3\xA9\n",
       {},
       lf_note("mirvex -ic t.txt -u -l") + utf8_note("mirvex -ic t.txt -u -l")},
      {"UTF-8 and CR LF", "caf\xC3\xA9\r\n", {}, utf8_note("mirvex -ic t.txt -u")},
      {"UTF-8 with -u", "caf\xC3\xA9\r\n", {"-u"}, ""},
      {"Latin-1 is not UTF-8", "caf\xE9\r\n", {}, ""},
      {"ASCII", "plain\r\n", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Converted run = to_calc(c.pc, c.extra);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 0);
  }
  for (const bool utf8 : {false, true}) {
    TempDir dir;
    dir.write("t.txt", "caf\xC3\xA9\r\n");
    ASSERT_EQ(run_mirvex({"-ic", "t.txt", "-u"}, "", dir.path()).status, 0);
    std::vector<std::string> args{"-ip", "t.89t", "-o", "back.txt"};
    if (utf8) args.emplace_back("-u");
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, converting("t.89t", "back.txt") + to_pc_progress);
    EXPECT_EQ(run.err, utf8 ? "" : high_note);
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
