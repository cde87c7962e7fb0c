// Black-box tests: the built program run with exact arguments, standard
// input and files; its exact standard output, exit status and what it left
// on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "description_fixtures.hpp"
#include "run_program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

using namespace testing_support::cli;

// With no arguments the usage follows the banner and the status is 4, unlike a command line that
// has arguments but names no input, which ends with 7.
TEST(CommandLine, NoArgumentsPrintUsage) {
  TempDir dir;
  const Outcome run = run_mirvex({}, "", dir.path());
  EXPECT_EQ(run.out, banner + usage);
  EXPECT_EQ(run.status, 4);
}

// Each failure of the command line, with the argument that raises it. The
// first failure from the left decides, and nothing is written to disk.
TEST(CommandLine, FailuresHaveTheirMessageAndStatus) {
  // One failing command line. The message is what follows the banner directly, so a case also
  // proves that the run stopped before its "Converting from" line.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  // The two lengths stand on either side of the limit of 78. Seventy-nine characters are refused
  // with status 8, while 78 pass that check and fail later with status 1, because no such file
  // exists.
  const std::string long_spec(79, 'x');
  const std::string spec78(78, 'x');
  // Where a row holds two mistakes, its order matters: a missing input before -zz gives 1, and -zz
  // before the missing input gives 5. The positions 65536 and 70000 guard against 16-bit wrapping,
  // since 70000 would turn into 4464 and look valid. A missing last value is expected to fail just
  // as an empty one does.
  const Case cases[] = {
      {{"notes.txt"}, "  You must specify an input file\n", 7},
      {{"notes.txt", "other"}, "  You must specify an input file\n", 7},
      {{"-8", "-d"}, "  You must specify an input file\n", 7},
      {{"-ic", "missing.txt"}, not_found, 1},
      {{"-ic", "adir"}, not_found, 1},  // a directory is no input
      {{"-ip", "adir"}, not_found, 1},
      {{"-ic"}, not_found, 1},  // the value is empty
      {{"/ic", "missing.txt"}, not_found, 1},
      {{"-ip", "missing.89t"}, not_found, 1},
      {{"-ic", spec78}, not_found, 1},
      {{"-ic", "missing.txt", "-zz"}, not_found, 1},  // reported before the bad option
      {{"-zz", "-ic", "missing.txt"}, bad_option("-zz"), 5},
      {{"-IC", "notes.txt"}, bad_option("-IC"), 5},
      {{"-i", "notes.txt"}, bad_option("-i"), 5},
      {{"-icx", "notes.txt"}, bad_option("-icx"), 5},
      {{"-ic", "notes.txt", "-ofoo"}, bad_option("-ofoo"), 5},
      {{"-ic", "notes.txt", "-"}, bad_option("-"), 5},
      {{"-ic", "notes.txt", "/"}, bad_option("/"), 5},
      {{"--help"}, bad_option("--help"), 5},
      {{"-ic", "notes.txt", "-ic", "notes.txt"}, bad_option("-ic"), 5},
      {{"-ic", "notes.txt", "-ip", "notes.txt"}, bad_option("-ip"), 5},
      {{"-8", "-9", "-ic", "notes.txt"}, bad_option("-9"), 5},
      {{"-ic", "notes.txt", "-P", "/P"}, bad_option("/P"), 5},
      {{"-ic", "notes.txt", "-d", "/d"}, bad_option("/d"), 5},
      {{"-o", "a", "-o", "b"}, bad_option("-o"), 5},
      {{"-ic", "notes.txt", "-x"}, bad_option("-x"), 5},
      {{"-ic", "notes.txt", "-p1"}, bad_option("-p1"), 5},
      {{"-ic", long_spec}, "  file spec must be 78 characters or less\n", 8},
      {{"-o", long_spec, "-ic", "notes.txt"}, "  file spec must be 78 characters or less\n", 8},
      {{"-ic", "notes.txt", "-v", ""}, "  Bad variable name\n", 9},
      {{"-ic", "notes.txt", "-v", "abcdefghi"}, "  Bad variable name\n", 9},
      {{"-ic", "notes.txt", "-v"}, "  Bad variable name\n", 9},
      {{"-ic", "notes.txt", "-v", "toolongname", "-zz"}, "  Bad variable name\n", 9},
      {{"-ic", ".TXT"}, "  Bad variable name\n", 9},  // no name to derive
      {{"-ic", "notes.txt", "-f", ""}, "  Bad folder name\n", 10},
      {{"-ic", "notes.txt", "-f", "abcdefghi"}, "  Bad folder name\n", 10},
      {{"-ic", "notes.txt", "-f"}, "  Bad folder name\n", 10},
      {{"-ic", "notes.txt", "-p", "0"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "65511"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "70000"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "65536"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "123456"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "x1"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", ""}, bad_position, 11},
      {{"-ic", "notes.txt", "-p"}, bad_position, 11},
      {{"-ic", "notes.txt", "-p", "x", "-v", ""}, bad_position, 11},
      {{"-ip", "notes.txt", "-f", "work"}, pc_options, 6},
      {{"-ip", "notes.txt", "-p", "2"}, pc_options, 6},
      {{"-ip", "notes.txt", "-v", "memo"}, pc_options, 6},
      {{"-ip", "notes.txt", "-d"}, pc_options, 6},
      {{"-d", "-ip", "notes.txt"}, pc_options, 6},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets make an empty argument visible in a failure report, where it shows as [].
    for (const std::string& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    TempDir dir;
    dir.write("notes.txt", notes);
    // This input opens, but nothing stands before its dot, so the run gets past the "not found"
    // check and fails with status 9 when it derives the variable name.
    dir.write(".TXT", notes);
    fs::create_directory(dir / "adir");
    // The listing is taken after the inputs are in place, so the comparison after the run shows
    // whether a refused command line added or removed an entry. It compares names, not contents.
    const auto before = dir.entries();
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.message);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.entries(), before);
  }
}

// A value that stands after an option is never read as an option itself.
TEST(CommandLine, ValuesAreTakenFromTheNextArgument) {
  // Here -v takes -d as the variable name, the second -ic is the input file, and -o takes -9 as
  // the output file. Each value looks like an option, so reading one as an option would change the
  // result.
  TempDir dir;
  dir.write("-ic", notes);
  const Outcome run = run_mirvex({"-v", "-d", "-ic", "-ic", "-o", "-9"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from -ic to -9\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  const std::string file = dir.read("-9");
  // The signature stays that of the default target, which shows that -9 was used as a file name
  // and not as the choice of another calculator.
  EXPECT_EQ(file.substr(0, 8), "**TI89**");
  // The variable name is a field of eight bytes at offset 64, filled up with zeros. The explicit
  // length is needed because a plain literal would end at its first zero.
  EXPECT_EQ(file.substr(64, 8), std::string("-d\0\0\0\0\0\0", 8));
}

TEST(CommandLine, NamesAreDerivedFromTheInput) {
  // One input and the names that come from it. Those with -ip leave varname empty, as no variable
  // file is written for them.
  struct Case {
    std::vector<std::string> args;
    std::string input;   // the file to create
    std::string shown;   // the "Converting from" line
    std::string output;  // the file that must appear
    std::string varname;
  };
  // Directories and drives are dropped, and the rest is cut at its first dot and at eight
  // characters: A.B.C gives A, and averylongfilename.txt gives averylon. The "Converting from"
  // line has its own limit of 13 characters, so that input is shown as averylongfile. A name given
  // with -v also names the output, unless -o does.
  const Case cases[] = {
      {{"-ic", "C:\\DOCS\\LETTER.TXT"},
       "C:\\DOCS\\LETTER.TXT",
       "LETTER.TXT to LETTER.89t",
       "LETTER.89t",
       "LETTER"},
      {{"-ic", "D:LETTER.TXT", "-9"},
       "D:LETTER.TXT",
       "LETTER.TXT to LETTER.92t",
       "LETTER.92t",
       "LETTER"},
      {{"-ic", "sub/dir/letter.txt"},
       "sub/dir/letter.txt",
       "letter.txt to letter.89t",
       "letter.89t",
       "letter"},
      {{"/ic", "notes.txt", "/P"}, "notes.txt", "notes.txt to notes.9xt", "notes.9xt", "notes"},
      {{"-9", "-ic", "notes.txt"}, "notes.txt", "notes.txt to notes.92t", "notes.92t", "notes"},
      {{"-ic", "notes.txt", "-8"}, "notes.txt", "notes.txt to notes.89t", "notes.89t", "notes"},
      {{"-ic", "notes.txt", "-v", "memo", "-P"},
       "notes.txt",
       "notes.txt to memo.9xt",
       "memo.9xt",
       "memo"},
      {{"-ic", "A.B.C"}, "A.B.C", "A.B.C to A.89t", "A.89t", "A"},
      {{"-ic", "NOTES"}, "NOTES", "NOTES to NOTES.89t", "NOTES.89t", "NOTES"},
      {{"-ic", "ABCDEFGHIJKL"},
       "ABCDEFGHIJKL",
       "ABCDEFGHIJKL to ABCDEFGH.89t",
       "ABCDEFGH.89t",
       "ABCDEFGH"},
      {{"-ic", "averylongfilename.txt"},
       "averylongfilename.txt",
       "averylongfile to averylon.89t",
       "averylon.89t",
       "averylon"},
      {{"-ic", "MixedCase.Txt", "-v", "MyVar"},
       "MixedCase.Txt",
       "MixedCase.Txt to MyVar.89t",
       "MyVar.89t",
       "MyVar"},
      {{"-ic", "notes.txt", "-o", "out/converted-notes.89t"},
       "notes.txt",
       "notes.txt to converted-not",
       "out/converted-notes.89t",
       "notes"},
      {{"-ic", "notes.txt", "-o", "C:OUT.89T"},
       "notes.txt",
       "notes.txt to OUT.89T",
       "C:OUT.89T",
       "notes"},
      {{"-ip", "LETTER.89t"}, "LETTER.89t", "LETTER.89t to LETTER.txt", "LETTER.txt", ""},
      {{"-ip", ".89t"}, ".89t", ".89t to .txt", ".txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // On POSIX '\\' and ':' are ordinary in file names; on Windows they name
    // drives and directories (see DosPathsOnWindows).
    const bool dos_names = (c.input + c.output).find_first_of("\\:") != std::string::npos;
    // Input and output are searched together because a case may have the DOS spelling in just one
    // of them, as C:OUT.89T does.
    if (dos_names && testing_support::testing_windows()) continue;
    TempDir dir;
    // For an input without directories the parent is the temporary directory itself, and
    // create_directories accepts one that exists already.
    fs::create_directories((dir / c.input).parent_path());
    fs::create_directories(dir / "out");
    dir.write(c.input, notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    // Looking at the first argument is enough here, because the -ip cases put that option first. A
    // new case with -ip further along would be checked against the wrong progress lines.
    const bool to_pc = c.args[0] == "-ip";
    EXPECT_EQ(run.out, banner + "Converting from " + c.shown + "\n" +
                           (to_pc ? to_pc_progress : to_calc_progress));
    EXPECT_EQ(run.status, 0);
    // This has to be an ASSERT, since the next step reads the file. A failure ends the whole test,
    // so the cases after it do not run.
    ASSERT_TRUE(fs::exists(dir / c.output));
    if (!to_pc) {
      // As many bytes are compared as the name has, so the zeros that fill the field are not
      // checked here.
      EXPECT_EQ(dir.read(c.output).substr(64, c.varname.size()), c.varname);
    }
  }
}

// From a pipe the bytes are the keys; a line feed or the end of the input is Enter.
TEST(PipedEditor, ReadsTheDescriptionFromStandardInput) {
  using testing_support::padded;
  // The description is a field of 40 bytes, so each expected value is padded to that width. Input
  // that ends without a line end still gives a complete description: "Hel" is stored like a
  // finished line.
  const testing_support::KeyCase cases[] = {
      {"a line", "Hello\n", padded("Hello")},
      {"an empty input", "", padded("")},
      {"input that ends in the middle", "Hel", padded("Hel")},
      {"a CR ends it too", "Memo\rmore", padded("Memo")},
      {"blanks and '!' to '\\'' are ignored", "My notes!\n", padded("Mynotes")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", notes);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-d"}, c.keys, dir.path());
    EXPECT_EQ(run.status, 0);
    // The description starts at offset 18, after 8 bytes of signature, 2 more bytes and 8 bytes of
    // folder name.
    EXPECT_EQ(dir.read("notes.89t").substr(18, 40), c.description);
  }
}

// A single input serves two readers: "Hi" and the line feed go to the description, and the "y"
// after them answers the overwrite question. If the first reader took more than its line, the
// question would meet the end of the input and count as no.
TEST(PipedEditor, ScreenAndQuestionShareTheInput) {
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-d"}, "Hi\ny", dir.path());
  // The counter with the blank before it, as in " <( 1/40)", is nine characters wide. Nine
  // backspaces bring the cursor back to where the next character goes, so "H" lands on the old
  // counter and a new one follows. The number is the place of the next character, hence 2 after
  // the first key.
  const std::string back9(9, '\b');
  EXPECT_EQ(run.out, banner + "  enter a description: <( 1/40)" + back9 + "H <( 2/40)" + back9 +
                         "i <( 3/40)" + back9 + "\nConverting from notes.txt to notes.89t\n" +
                         question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("notes.89t").substr(18, 40), "Hi" + std::string(38, ' '));
}

// Windows reads C:\\DOCS\\LETTER.TXT as a drive, directories and a file.
TEST(CommandLine, DosPathsOnWindows) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "DOS paths are native on Windows";
  TempDir dir;
  fs::create_directories(dir / "DOCS");
  dir.write("DOCS/LETTER.TXT", notes);
  // Wine shows the whole Unix file system as drive Z:.
  std::string docs = "Z:" + (dir / "DOCS").string();
  // With backslashes throughout, the program has to find the file name behind a full DOS path, and
  // the "Converting from" line must show LETTER.TXT alone.
  std::replace(docs.begin(), docs.end(), '/', '\\');
  const Outcome run = run_mirvex({"-ic", docs + "\\LETTER.TXT", "-9"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from LETTER.TXT to LETTER.92t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  // A variable file is 95 bytes longer than this text: 90 bytes of header, the first line mark,
  // the terminating zero, one byte E0 and two bytes of checksum. The text keeps its length,
  // because each CR LF becomes a CR and a line mark. The 14 bytes of notes give 109.
  EXPECT_EQ(dir.read("LETTER.92t").size(), notes.size() + 95);

  // The way back writes through a DOS path given with -o, and the bytes must equal the first
  // input.
  const Outcome back = run_mirvex({"-ip", "LETTER.92t", "-o", docs + "\\BACK.TXT"}, "", dir.path());
  EXPECT_EQ(back.out, banner + "Converting from LETTER.92t to BACK.TXT\n" + to_pc_progress);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read("DOCS/BACK.TXT"), notes);
}

TEST(Overwrite, OnlyYesReplacesTheFile) {
  // One answer to the question. The field echoed holds what the program prints for the key, which
  // may differ from the key itself: "x" is shown as "n".
  struct Case {
    std::string keys;
    std::string echoed;
    bool replaced;
  };
  const Case cases[] = {
      {"y", "y", true},   {"Y", "Y", true}, {"n", "n", false},
      {"x", "n", false},  {"", "n", false},  // the end of the input is no yes
      {"\n", "n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    const Outcome run = run_mirvex({"-ic", "notes.txt"}, c.keys, dir.path());
    const std::string asked =
        banner + "Converting from notes.txt to notes.89t\n" + question + c.echoed + "\n";
    // A refusal ends like an output file that cannot be created, with the same message and status
    // 3, and no progress line comes before it.
    EXPECT_EQ(run.out, asked + (c.replaced ? to_calc_progress : create_error));
    EXPECT_EQ(run.status, c.replaced ? 0 : 3);
    // The 3 is the size of "old", the content that has to survive a refusal.
    EXPECT_EQ(dir.read("notes.89t").size(), c.replaced ? notes.size() + 95 : 3u);
    // Whatever the answer, the directory holds the same two names afterwards, so no temporary file
    // stays behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.89t", "notes.txt"}));
  }
}

// A whole variable file compared byte by byte, so a change to any field shows up here even if the
// other tests look at a few offsets.
TEST(ToCalc, WritesTheExampleFile) {
  TempDir dir;
  dir.write("TEST", "AB\r\nC\r\n");
  const Outcome run = run_mirvex({"-ic", "TEST"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from TEST to TEST.89t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  // The parts have 18, 40 and 44 bytes, together 102, which is the 66 hex stored in the file. The
  // length 00 0C, high byte first, counts the 12 bytes from the position 00 01 to E0. The checksum
  // adds those and the two length bytes: 557, or 022D hex, stored low byte first as 2D 02. The
  // literals contain zeros, so their lengths must be changed along with them.
  const std::string expected =
      std::string("**TI89**\x01\x00main\0\0\0\0", 18) + "Converted using Mirvex v1.5             " +
      std::string(
          "\x01\x00\x52\x00\x00\x00TEST\0\0\0\0\x0B\x00\x00\x00\x66\x00\x00\x00\xA5\x5A"
          "\x00\x00\x00\x00\x00\x0C\x00\x01\x20\x41\x42\x0D\x20\x43\x0D\x20\x00\xE0\x2D\x02",
          44);
  EXPECT_EQ(dir.read("TEST.89t"), expected);
}

TEST(ToCalc, RefusedTextsLeaveTheDiskAsItWas) {
  // One text that -ic refuses. The message starts with the progress lines printed up to that
  // point, which fixes the step at which the run stops.
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> extra;
    std::string message;
    int status;
  };
  // The first text is one character over the limit of 65509 and stops before its length is
  // reported. An empty text fails because the default position, 1, is already greater than its
  // length, 0. The last case asks for position 15 in a text of 14 bytes.
  const Case cases[] = {
      {"too long",
       std::string(65510, 'a'),
       {},
       "  Files opened\n  text can not be longer than 65509 characters\n",
       2},
      {"empty",
       "",
       {},
       "  Files opened\n  Determined length of text\n"
       "  position can not be greater than the length of the text:    0\n",
       12},
      {"position past the end",
       notes,
       {"-p", "15"},
       "  Files opened\n  Determined length of text\n"
       "  position can not be greater than the length of the text:   14\n",
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each text is tried without and with an existing output, as a late refusal must neither
    // create a file nor damage the old one.
    for (const bool existing : {false, true}) {
      TempDir dir;
      dir.write("notes.txt", c.text);
      if (existing) dir.write("notes.89t", "keep me");
      const auto before = dir.entries();
      std::vector<std::string> args{"-ic", "notes.txt"};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      const Outcome run = run_mirvex(args, "y", dir.path());
      // The overwrite question comes before the text is examined. Even after a "y" the old file
      // has to keep its content when the text is then refused.
      EXPECT_EQ(run.out, banner + "Converting from notes.txt to notes.89t\n" +
                             (existing ? question + "y\n" : "") + c.message);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(dir.entries(), before);
      if (existing) {
        EXPECT_EQ(dir.read("notes.89t"), "keep me");
      }
    }
  }
}

// Position 14 equals the length of notes and is the last one accepted; 15 is refused in the test
// above.
TEST(ToCalc, PositionAtTheEndOfTheTextPasses) {
  TempDir dir;
  dir.write("notes.txt", notes);
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-p", "14"}, "", dir.path());
  EXPECT_EQ(run.status, 0);
  // The position is stored at offset 88 with its high byte first, so 14 reads 00 0E.
  EXPECT_EQ(dir.read("notes.89t").substr(88, 2), std::string("\x00\x0E", 2));
}

TEST(ToPc, GivesBackTheText) {
  // These 90 bytes end just before the first line mark. Each case adds the mark and the text
  // itself, so the text proper begins at byte 91.
  const std::string header = std::string("**TI89**\x01\x00main\0\0\0\0", 18) +
                             std::string(default_description_text) +
                             std::string(
                                 "\x01\x00\x52\x00\x00\x00TEST\0\0\0\0\x0B\x00\x00\x00"
                                 "\x66\x00\x00\x00\xA5\x5A\x00\x00\x00\x00\x00\x0C\x00\x01",
                                 32);
  struct Case {
    const char* why;
    std::string file;
    std::string text;
  };
  // Each CR becomes CR LF, the mark after it is dropped, and the zero ends the text. A file too
  // short to hold any text is no error: the output is empty, the progress lines are the usual ones
  // and the status is 0.
  const Case cases[] = {
      {"the three-line example",
       header + std::string("\x20\x41\x42\x0D\x20\x43\x0D\x20\x00\xE0\x2D\x02", 12), "AB\r\nC\r\n"},
      {"a CR before the terminator: nothing after it",
       header + std::string("\x20\x41\x0D\x00\xE0\x2D\x02", 7), "A\r\n"},
      {"91 bytes give an empty text", header + " ", ""},
      {"fewer than 91 bytes too", "short", ""},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("TEST.89t", c.file);
    const Outcome run = run_mirvex({"-ip", "TEST.89t"}, "", dir.path());
    EXPECT_EQ(run.out, banner + "Converting from TEST.89t to TEST.txt\n" + to_pc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("TEST.txt"), c.text);
  }
}

// A file far larger than any buffer streams through and comes back whole.
TEST(ToPc, LargeFilesStreamThrough) {
  std::string line = "a line of text that ends like a calculator line";
  // Stars stand in for the header and the first line mark, so the run succeeds only if -ip skips
  // these 91 bytes without checking them.
  std::string file(91, '*');
  std::string expected;
  for (int i = 0; i < 40000; ++i) {
    // Each line has 47 characters and grows by a CR and a line mark, so 40000 of them make 1960000
    // bytes, far beyond the 65509 characters that -ic accepts.
    file += line + "\r ";
    expected += line + "\r\n";
  }
  // The length must be given because the first byte is zero; built from the plain literal, the
  // string would be empty. The last two bytes take the checksum's place with arbitrary values.
  file += std::string("\0\xE0\x12\x34", 4);
  TempDir dir;
  dir.write("big.89t", file);
  const Outcome run = run_mirvex({"-ip", "big.89t", "-o", "big.txt"}, "", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("big.txt"), expected);
}

TEST(RoundTrip, TextComesBackThroughBothDirections) {
  TempDir dir;
  const std::string text = "first\r\nsecond\rthird\r\n\r\n\x80\xFF\ttab\r\n";
  dir.write("round.txt", text);
  ASSERT_EQ(run_mirvex({"-ic", "round.txt", "-P"}, "", dir.path()).status, 0);
  // The output is named because the derived one would be round.txt, which exists. The question
  // would then meet an empty input, count as no, and end the run with status 3.
  ASSERT_EQ(run_mirvex({"-ip", "round.9xt", "-o", "back.txt"}, "", dir.path()).status, 0);
  // The lone CR after "second" is the one difference: it comes back as CR LF. The empty line, the
  // tab and the bytes above 7F return unchanged.
  EXPECT_EQ(dir.read("back.txt"), "first\r\nsecond\r\nthird\r\n\r\n\x80\xFF\ttab\r\n");
}

}  // namespace

namespace {

// Random command lines from the program's own words and some noise: every
// run ends with one of its statuses, never a crash, and leaves no stray files.
TEST(Robustness, RandomCommandLines) {
  const std::vector<std::string> words = {
      "-ic",    "-ip",       "/ic",     "/ip",     "-o",  "-f",   "-v",    "-p",
      "-8",     "-9",        "-P",      "-d",      "-",   "/",    "-x",    "-IC",
      "--help", "notes.txt", "var.89t", "missing", "",    "0",    "65510", "65511",
      "12ab",   "abcdefghi", "main",    "out.89t", "dir", "dir/", ".TXT",  std::string(79, 'n')};
  // With a fixed seed each run of the test tries the same command lines. Taking remainders of the
  // raw numbers keeps that true across standard libraries, whose distributions may differ.
  std::mt19937 random(20261222);
  // One directory serves all 150 runs, so files written by earlier runs are still there and can
  // bring up the overwrite question in later ones.
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("var.89t", std::string(91, 'h') + "some\r text\r\0\xE0");
  dir.write(".TXT", notes);
  fs::create_directory(dir / "dir");
  for (int run = 0; run < 150; ++run) {
    std::vector<std::string> args;
    // Between none and six arguments, so the bare command that prints the usage is among the
    // possibilities.
    const auto count = random() % 7;
    for (unsigned i = 0; i < count; ++i) args.push_back(words[random() % words.size()]);
    std::string shown;
    for (const std::string& arg : args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    const Outcome outcome = run_mirvex(args, random() % 2 ? "y" : "", dir.path());
    EXPECT_GE(outcome.status, 0);
    // The highest status is 12, for a position past the end of the text. A new status above it
    // needs this bound raised.
    EXPECT_LE(outcome.status, 12);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the banner.
    EXPECT_EQ(outcome.out.rfind(banner, 0), 0u);
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename().string().rfind(".mirvex-", 0), 0u) << "temporary file left";
  }
}

// Truncated and damaged variable files read back without a crash.
TEST(Robustness, TruncatedAndRandomVariableFiles) {
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond\rthird\r\n");
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  const std::string whole = dir.read("notes.89t");
  std::mt19937 random(7);
  for (int run = 0; run < 60; ++run) {
    // The added 1 lets the length run from 0 up to the whole file, so an empty file and an uncut
    // one can both occur.
    std::string file = whole.substr(0, random() % (whole.size() + 1));
    // Even runs are only cut short; odd runs also have about one byte in eight replaced, which may
    // hit the header, the line marks or the terminator.
    if (run % 2 == 1) {
      for (char& c : file)
        if (random() % 8 == 0) c = static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(run);
    dir.write("damaged.89t", file);
    // From the second run on out.txt exists, so the "y" is needed to replace it. Without it the
    // run would end with status 3.
    const Outcome outcome = run_mirvex({"-ip", "damaged.89t", "-o", "out.txt"}, "y", dir.path());
    EXPECT_EQ(outcome.status, 0);
    const std::string text = dir.read("out.txt");
    // A zero ends the text, so none may reach the output, even when the damage puts zeros in new
    // places or removes the real terminator.
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
}

}  // namespace
