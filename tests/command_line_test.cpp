// Black-box tests of the command line: its options and their failures, the
// names derived from the input, the description read from a pipe, the
// overwrite question, and random command lines checked against a model of
// the program built from its pure core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "cmdline.hpp"
#include "description_fixtures.hpp"
#include "editor.hpp"
#include "keys.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

using namespace testing_support::cli;

// An empty argument list is a case of its own: it prints the usage and returns 4, while options
// without an input, such as -8 -d in the table below, return 7.
TEST(CommandLine, NoArgumentsPrintUsage) {
  TempDir dir;
  const Outcome run = run_mirvex({}, "", dir.path());
  EXPECT_EQ(run.out, banner + usage);
  EXPECT_EQ(run.status, 4);
}

// Each failure of the command line, with the argument that raises it. The
// first failure from the left decides, and nothing is written to disk.
TEST(CommandLine, FailuresHaveTheirMessageAndStatus) {
  // One row holds a whole command line. The message is only the part after the banner, which the
  // loop puts in front of it.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  // The file spec limit is 78 characters. The 79 here are one too many and give status 8, while
  // the 78 of the next string pass the length check and fail only because no such file exists,
  // with status 1.
  const std::string long_spec(79, 'x');
  const std::string spec78(78, 'x');
  // Several rows come in pairs that fix the order of the checks: "-ic missing.txt -zz" reports the
  // file, "-zz -ic missing.txt" the option. Among the positions, 70000 matters because it would
  // wrap to 4464 in 16 bits and look valid, so the range has to be checked on the full number.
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
      {{"-8", "--help"}, bad_option("--help"), 5},  // the help only stands alone
      {{"-ic", "notes.txt", "-ic", "notes.txt"}, bad_option("-ic"), 5},
      {{"-ic", "notes.txt", "-ip", "notes.txt"}, bad_option("-ip"), 5},
      {{"-8", "-9", "-ic", "notes.txt"}, bad_option("-9"), 5},
      {{"-ic", "notes.txt", "-P", "/P"}, bad_option("/P"), 5},
      {{"-ic", "notes.txt", "-V", "-P"}, bad_option("-P"), 5},
      {{"-ic", "notes.txt", "-9", "/V"}, bad_option("/V"), 5},
      {{"-ic", "notes.txt", "-v200"}, bad_option("-v200"), 5},
      {{"-ic", "notes.txt", "-d", "/d"}, bad_option("/d"), 5},
      {{"-o", "a", "-o", "b"}, bad_option("-o"), 5},
      {{"-ic", "notes.txt", "-p", "1", "-p", "1"}, bad_option("-p"), 5},
      {{"-ic", "notes.txt", "-v", "a", "-v", "a"}, bad_option("-v"), 5},
      {{"-ic", "notes.txt", "-f", "a", "-f", "a"}, bad_option("-f"), 5},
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
      {{"-ic", "notes.txt", "-p", "000001"},
       bad_position,
       11},  // six characters, whatever the number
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
  // Every case gets a fresh directory, so a file that one case left by mistake can't change the
  // result of the next.
  for (const Case& c : cases) {
    std::string shown;
    // The brackets keep an empty argument visible in the failure trace, where it shows as [].
    for (const std::string& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write(".TXT", notes);
    // The directory has to exist, or the "adir" rows would only repeat the missing file and not
    // show that a directory is turned down.
    fs::create_directory(dir / "adir");
    // The listing is taken after the set-up and compared after the run, so a new or deleted entry
    // fails the case even when message and status are right.
    const auto before = dir.entries();
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.message);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.entries(), before);
  }
}

// The longest values each option accepts are taken whole, and the names
// are stored as typed.
TEST(CommandLine, LongestValuesAreAccepted) {
  // Each row names the output file and the bytes expected at one offset in it, so a single loop
  // can check the variable name, the folder and the cursor field.
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::size_t offset;  // where the value is stored in the written file
    std::string stored;
  };
  // 74 letters and the four of ".txt" make exactly 78, the longest spec accepted. The variable
  // name derived from it is cut to eight letters, hence "iiiiiiii.89t".
  const std::string spec78 = std::string(74, 'i') + ".txt";
  const std::string out78 = std::string(74, 'o') + ".89t";
  // Strings with zero bytes are built with an explicit length, since a plain literal would end at
  // the first zero. The position "00014" has five characters, the most allowed, and is stored high
  // byte first: 0x00 0x0E is 0 * 256 + 14.
  const Case cases[] = {
      {{"-ic", "notes.txt", "-v", "Abcdefgh"}, "Abcdefgh.89t", varfile::varname_offset, "Abcdefgh"},
      {{"-ic", "notes.txt", "-f", "FolderAB"}, "notes.89t", varfile::folder_offset, "FolderAB"},
      {{"-ic", "notes.txt", "-f", "Work"},
       "notes.89t",
       varfile::folder_offset,
       std::string("Work\0\0\0\0", 8)},
      {{"-ic", spec78}, "iiiiiiii.89t", varfile::varname_offset, "iiiiiiii"},
      {{"-ic", "notes.txt", "-o", out78},
       out78,
       varfile::varname_offset,
       std::string("notes\0\0\0", 8)},
      {{"-ic", "notes.txt", "-p", "00014"},
       "notes.89t",
       varfile::cursor_offset,
       std::string("\x00\x0E", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    dir.write("notes.txt", notes);
    // The file with the long name is created for every case, though only the row that passes it to
    // -ic reads it.
    dir.write(spec78, notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    // A missing output ends the whole test here, because reading it on the next line would make no
    // sense.
    ASSERT_TRUE(fs::exists(dir / c.output));
    EXPECT_EQ(dir.read(c.output).substr(c.offset, c.stored.size()), c.stored);
  }
}

// A value that stands after an option is never read as an option itself.
TEST(CommandLine, ValuesAreTakenFromTheNextArgument) {
  // The arguments pair up as -v "-d", -ic "-ic" and -o "-9". The input is therefore a file really
  // called "-ic", the variable is "-d" and the output is "-9".
  TempDir dir;
  dir.write("-ic", notes);
  const Outcome run = run_mirvex({"-v", "-d", "-ic", "-ic", "-o", "-9"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from -ic to -9\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  const std::string file = dir.read("-9");
  // The signature shows that "-9" was used only as a file name: as an option it would have chosen
  // the other target, and the output would not start as a TI89 file.
  EXPECT_EQ(file.substr(varfile::signature_offset, varfile::signature_size), "**TI89**");
  EXPECT_EQ(file.substr(varfile::varname_offset, varfile::name_field_size),
            std::string("-d\0\0\0\0\0\0", 8));
}

// The rows cover how a name is cut: directories and a drive are dropped, the rest ends at the
// first dot (A.B.C gives A), and the variable name keeps at most eight characters. The output
// extension follows from -8, -9, -P or -V, and the output lands in the working directory, not
// beside the input.
TEST(CommandLine, NamesAreDerivedFromTheInput) {
  struct Case {
    std::vector<std::string> args;
    std::string input;   // the file to create
    // Shown names are cut to 13 characters, apart from the eight of the variable name:
    // "averylongfilename.txt" is shown as "averylongfile", but gives the file "averylon.89t".
    std::string shown;   // the "Converting from" line
    std::string output;  // the file that must appear
    // Empty for the -ip rows, which write plain text and have no variable name to compare.
    std::string varname;
  };
  // The same bare extension behaves differently by direction: ".89t" with -ip becomes ".txt",
  // while ".TXT" with -ic fails in the table of failures, because there a variable name is needed.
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
      {{"-ic", "notes.txt", "-V"}, "notes.txt", "notes.txt to notes.v2t", "notes.v2t", "notes"},
      {{"/V", "-ic", "notes.txt", "-v", "memo"},
       "notes.txt",
       "notes.txt to memo.v2t",
       "memo.v2t",
       "memo"},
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
    // One backslash or colon in either the input or the output name is enough to skip the row on
    // Windows, where the path would point outside the plain file names this table is about.
    if (dos_names && testing_support::testing_windows()) continue;
    TempDir dir;
    // For a plain name the parent is the test directory itself, which already exists;
    // create_directories accepts that and only does work for rows such as "sub/dir/letter.txt".
    fs::create_directories((dir / c.input).parent_path());
    fs::create_directories(dir / "out");
    // The -ip inputs get the same plain text in spite of their extension. That will do here, since
    // for them only the names, the progress and the status are checked, not the decoded content.
    dir.write(c.input, notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    // This looks at the first argument only, so a new row that converts to the PC must start with
    // -ip to be compared with the right progress text.
    const bool to_pc = c.args[0] == "-ip";
    EXPECT_EQ(run.out, banner + "Converting from " + c.shown + "\n" +
                           (to_pc ? to_pc_progress : to_calc_progress));
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(fs::exists(dir / c.output));
    if (!to_pc) {
      EXPECT_EQ(dir.read(c.output).substr(varfile::varname_offset, c.varname.size()), c.varname);
    }
  }
}

// From a pipe the bytes are the keys; a line feed or the end of the input is Enter.
TEST(PipedEditor, ReadsTheDescriptionFromStandardInput) {
  using testing_support::padded;
  // Each row gives a reason for the trace, the bytes sent through the pipe and the full stored
  // field. In the CR row the editor stops at "Memo", and "more" stays unread.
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
    // No notes.89t exists yet, so the overwrite question is not asked and the keys go to the
    // description alone.
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-d"}, c.keys, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("notes.89t").substr(varfile::description_offset, description_length),
              c.description);
  }
}

// The editor must take its own keys and no more: of "Hi\ny" it uses H, i and the line feed, and
// the y has to be left for the question. If the editor read ahead, the question would meet the end
// of the input and count as no.
TEST(PipedEditor, ScreenAndQuestionShareTheInput) {
  TempDir dir;
  dir.write("notes.txt", notes);
  // An existing output is what raises the overwrite question.
  dir.write("notes.89t", "old");
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-d"}, "Hi\ny", dir.path());
  // The counter with the blank before it, as in " <( 1/40)", is nine characters wide, so nine
  // backspaces return to where the next letter goes. The number is the place of the next
  // character: 1 at the start, 3 after "Hi".
  const std::string back9(9, '\b');
  EXPECT_EQ(run.out, banner + "  enter a description: <( 1/40)" + back9 + "H <( 2/40)" + back9 +
                         "i <( 3/40)" + back9 + "\nConverting from notes.txt to notes.89t\n" +
                         question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("notes.89t").substr(varfile::description_offset, description_length),
            "Hi" + std::string(38, ' '));
}

// Windows reads C:\\DOCS\\LETTER.TXT as a drive, directories and a file.
TEST(CommandLine, DosPathsOnWindows) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "DOS paths are native on Windows";
  TempDir dir;
  fs::create_directories(dir / "DOCS");
  dir.write("DOCS/LETTER.TXT", notes);
  // Wine shows the whole Unix file system as drive Z:.
  std::string docs = "Z:" + (dir / "DOCS").string();
  // The temporary path may come with forward slashes, and the test wants a pure DOS path, so all
  // of them are turned before the file name is added.
  std::replace(docs.begin(), docs.end(), '/', '\\');
  // The input lies in DOCS but the run starts in the test directory, where LETTER.92t is then
  // expected: the derived output leaves the input's directory behind.
  const Outcome run = run_mirvex({"-ic", docs + "\\LETTER.TXT", "-9"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from LETTER.TXT to LETTER.92t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("LETTER.92t").size(), notes.size() + varfile::overhead);

  // The way back writes through a full DOS path given to -o, and the text must come out byte for
  // byte as it went in.
  const Outcome back = run_mirvex({"-ip", "LETTER.92t", "-o", docs + "\\BACK.TXT"}, "", dir.path());
  EXPECT_EQ(back.out, banner + "Converting from LETTER.92t to BACK.TXT\n" + to_pc_progress);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read("DOCS/BACK.TXT"), notes);
}

// Anything but y or Y keeps the old file and ends with status 3.
TEST(Overwrite, OnlyYesReplacesTheFile) {
  struct Case {
    std::string keys;
    // The program echoes its decision and not the key: x, a line feed and the end of the input all
    // show as n, while y and Y keep their letter case.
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
    EXPECT_EQ(run.out, asked + (c.replaced ? to_calc_progress : create_error));
    EXPECT_EQ(run.status, c.replaced ? 0 : 3);
    // The 3 is the length of "old", so a refused run must have left the previous content at its
    // size, not emptied it.
    EXPECT_EQ(dir.read("notes.89t").size(), c.replaced ? notes.size() + varfile::overhead : 3u);
    // The exact listing also catches a temporary file left behind, after a yes as well as after a
    // no.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.89t", "notes.txt"}));
  }
}

// A regular file under the name in the directory, through links; on
// Windows the name's letter case does not matter.
std::optional<fs::path> existing_file(const TempDir& dir, const std::string& name) {
  // Joined with an empty name, the path would be the directory itself, so the answer is given
  // before the disk is asked.
  if (name.empty()) return std::nullopt;
  std::error_code error;
  // The overload with an error code reports a missing or unreadable path as false, where the other
  // one could throw and end the test.
  if (fs::is_regular_file(dir / name, error)) return dir / name;
  if (!testing_support::testing_windows()) return std::nullopt;
  const auto lower = [](std::string text) {
    // The step through unsigned char is needed because tolower is undefined for negative values,
    // which bytes above 0x7F can be in a plain char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // The path returned carries the spelling found on disk, not the one asked for.
  for (const std::string& entry : dir.entries())
    if (lower(entry) == lower(name) && fs::is_regular_file(dir / entry, error)) return dir / entry;
  return std::nullopt;
}

// Turns a failed parse into the text the program should print. Only the option message depends on
// the command line: it quotes the argument that the parser stored with the problem.
std::string message_of(const cmdline::Parsed& parsed) {
  switch (parsed.result.status) {
    case Status::input_not_found: return not_found;
    case Status::usage: return usage;
    case Status::bad_option:
      return bad_option(std::get<OptionProblem>(parsed.result.detail).argument);
    case Status::pc_options: return pc_options;
    case Status::no_input: return "  You must specify an input file\n";
    case Status::spec_too_long: return "  file spec must be 78 characters or less\n";
    case Status::bad_variable: return "  Bad variable name\n";
    case Status::bad_folder: return "  Bad folder name\n";
    case Status::bad_position: return bad_position;
    // No run prints this text, so a status that isn't listed above shows up as a difference in the
    // output and not as a silent match.
    default: return "(no message of the command line)";
  }
}

// What a run prints, returns and writes, worked out from the pure core
// (the command line, the encoder, the decoder) and the files as they stand
// before it, for keys that come from a pipe.
struct ModelRun {
  std::string out;
  int status = 0;
  std::optional<fs::path> output;  // the file written on success
  std::string written;             // what it holds then
  bool writes_elsewhere = false;   // the output lies outside the directory
};

// Follows the program step by step, since the order of the output is part of the check: parse,
// description, names, overwrite question, conversion. It only reads the directory, and must be
// called before the real run, which may change the files it looks at.
ModelRun model_run(const std::vector<std::string>& args, const std::string& keys,
                   const TempDir& dir) {
  ModelRun model;
  model.out = banner;
  // The views point into args and copy nothing, so args must stay unchanged while the parser
  // works.
  const std::vector<std::string_view> views(args.begin(), args.end());
  // The parser learns about the disk only through this callback, so the model can hand it the test
  // directory in place of the working directory.
  const cmdline::Parsed parsed = cmdline::parse(
      views, [&dir](const std::string& path) { return existing_file(dir, path).has_value(); });
  // A failed command line ends here with no key used, and the status value itself is the exit
  // code.
  if (!parsed.result.ok()) {
    model.out += message_of(parsed);
    model.status = static_cast<int>(parsed.result.status);
    return model;
  }
  const Settings& settings = parsed.settings;
  // Any separator or colon counts, even when the path would stay inside: "-o dir/" is left out
  // too. That is coarse but keeps the random runs from writing anywhere else.
  model.writes_elsewhere = fs::path(settings.filename2).is_absolute() ||
                           settings.filename2.find_first_of("/\\:") != std::string::npos;
  // The keys in order; a line feed is Enter, and none is left at the end.
  std::size_t next = 0;
  // The editor and the question draw from this one queue, as the program does from its pipe. An
  // empty result means the end of the input, and each caller decides what that stands for: Enter
  // in the editor, no at the question.
  const auto key = [&]() -> std::optional<std::uint8_t> {
    if (next == keys.size()) return std::nullopt;
    const char c = keys[next++];
    return c == '\n' ? console::key_enter : static_cast<std::uint8_t>(c);
  };
  // Used unless -d is given; the editor's text then replaces it.
  std::string description{default_description};
  if (settings.ask_description) {
    // Once the keys run out, every further one is Enter, so the loop below comes to an end even
    // for an empty pipe.
    editor::DescriptionEditor editor;
    model.out += editor::DescriptionEditor::start();
    while (!editor.done()) model.out += editor.key(key().value_or(console::key_enter));
    description = editor.description();
  }
  model.out += "Converting from " + std::string(cmdline::short_name(settings.filename1)) + " to " +
               std::string(cmdline::short_name(settings.filename2)) + "\n";
  // A successful parse means the same lookup has already found the input, so there is a path to
  // take here.
  const fs::path input = *existing_file(dir, settings.filename1);
  const auto existing = existing_file(dir, settings.filename2);
  // Three cases share this ending: the output is the input itself, the answer is not yes, or the
  // name can't be created as a file.
  const auto refuse = [&model] {
    model.out += create_error;
    model.status = 3;
    return model;
  };
  if (existing) {
    // The input itself is refused whatever the answer, so not asked about.
    if (fs::equivalent(input, *existing)) return refuse();
    // This is the next unread key, whatever came before. With "Hi\ny" and no -d the answer is H,
    // which means no; with -d the editor has used up the first three keys and the answer is y.
    const auto answer = key();
    // The answer is read out only after it compared equal to y or Y; an empty one equals neither
    // and falls to n.
    const char shown = answer == 'y' || answer == 'Y' ? static_cast<char>(*answer) : 'n';
    model.out += question + shown + "\n";
    if (shown == 'n') return refuse();
  } else if (settings.filename2.empty() || fs::is_directory(dir / settings.filename2)) {
    // Nothing is asked in this case, as there is no regular file to replace.
    return refuse();
  }
  // An existing file keeps the path the lookup found, which may be a link or differ in letter case
  // on Windows.
  model.output = existing.value_or(dir / settings.filename2);
  const std::string text = testing_support::read_file(input);
  // The span only refers to the bytes of text, so text has to live until the conversion below is
  // done.
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  model.out += "  Files opened\n";
  std::vector<std::uint8_t> result;
  if (settings.direction == Direction::to_pc) {
    model.out += "  Moved to start of text\n  Dumping text to file\n  Done\n";
    result = varfile::decode(bytes);
  } else {
    // The header takes its fields from the parsed settings, apart from the description, which may
    // come from the editor above.
    const varfile::Header header{settings.target, settings.folname, settings.varname, description,
                                 settings.position};
    const varfile::Encoded encoded = varfile::encode(bytes, header);
    // A text that is too long stops before the line about its length is printed, while a bad
    // position is reported after that line. The order of the two checks therefore shows in the
    // output.
    if (encoded.error == varfile::EncodeError::text_too_long) {
      model.out += "  text can not be longer than 65509 characters\n";
      model.status = 2;
      return model;
    }
    model.out += "  Determined length of text\n";
    if (encoded.error == varfile::EncodeError::position_beyond_text) {
      // The length is padded to five places, so a text of 42 characters ends the line with three
      // blanks and 42.
      char line[96];
      std::snprintf(line, sizeof line,
                    "  position can not be greater than the length of the text:%5u\n",
                    static_cast<unsigned>(encoded.text_length));
      model.out += line;
      model.status = 12;
      return model;
    }
    // This progress ends without a line feed, unlike the one for the other direction.
    model.out += "  Wrote header\n  Copyed text\n  Done";
    result = encoded.bytes;
  }
  model.written.assign(result.begin(), result.end());
  return model;
}

// Random command lines from the program's own words and some noise: every
// run prints, returns and writes what the model says, and leaves no stray
// files.
TEST(Robustness, RandomCommandLines) {
  // Good options, wrong ones, file names and edge values share one list, so any word can land as
  // an option or as a value. 65510 and 65511 lie on both sides of the position limit, and the 79
  // letters exceed the file spec by one.
  const std::vector<std::string> words = {
      "-ic",    "-ip",       "/ic",     "/ip",     "-o",  "-f",   "-v",    "-p",
      "-8",     "-9",        "-P",      "-d",      "-",   "/",    "-x",    "-IC",
      "--help", "notes.txt", "var.89t", "missing", "",    "0",    "65510", "65511",
      "12ab",   "abcdefghi", "main",    "out.89t", "dir", "dir/", ".TXT",  std::string(79, 'n')};
  // The fixed seed gives the same command lines on every run, so a failure can be repeated. Taking
  // remainders and not a library distribution also keeps them the same across standard libraries.
  std::mt19937 random(20261222);
  // All runs share one directory on purpose: a file written by one run is an existing output for a
  // later one.
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("var.89t", std::string(varfile::text_offset + 1, 'h') + "some\r text\r\0\xE0");
  dir.write(".TXT", notes);
  fs::create_directory(dir / "dir");
  int modelled = 0;
  for (int run = 0; run < 150; ++run) {
    std::vector<std::string> args;
    // Zero to six words; zero brings up the usage.
    const auto count = random() % 7;
    for (unsigned i = 0; i < count; ++i) args.push_back(words[random() % words.size()]);
    const std::string keys = random() % 2 ? "y" : "";
    std::string shown;
    for (const std::string& arg : args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown + "keys [" + keys + "]");
    // The prediction has to come first, because the run may create or replace the files that the
    // model reads.
    const ModelRun model = model_run(args, keys, dir);
    if (model.writes_elsewhere) continue;  // nothing is written outside the test's directory
    ++modelled;
    const Outcome outcome = run_mirvex(args, keys, dir.path());
    EXPECT_EQ(outcome.out, model.out);
    EXPECT_EQ(outcome.status, model.status);
    // The model sets the output path before the encoder can still fail, so the content is compared
    // only when the status is 0.
    if (model.status == 0 && model.output) {
      EXPECT_EQ(testing_support::read_file(*model.output), model.written);
    }
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix and not for the text anywhere in the name.
    for (const auto& entry : fs::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename().string().rfind(".mirvex-", 0), 0u) << "temporary file left";
  }
  // Runs with an output elsewhere are skipped; this bound makes sure that more than 100 of the 150
  // were really compared.
  EXPECT_GT(modelled, 100);
}

// Random conversions: an input option and a few other options in any
// order, on random texts (line ends of every kind, zero bytes, bytes above
// 0x7F), into new, existing, linked and impossible outputs. Every run
// prints, returns and writes what the model says.
TEST(Robustness, RandomConversions) {
  std::mt19937 random(20270101);
  // Returns a copy of the chosen element, so the caller may change it without touching the list.
  // The list must not be empty, as its size is the divisor.
  const auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
  // The last input is also a possible output, which leads to the case where a file would be
  // converted onto itself.
  const std::vector<std::vector<std::string>> inputs = {
      {"-ic", "in.txt"}, {"/ic", "in.txt"}, {"-ip", "var.89t"}, {"-ip", "out.89t"}};
  // The values are valid by themselves; the failures come from how they combine. A second -o is a
  // bad option, -p with -ip is refused, and position 40 lies beyond many of the texts, which have
  // at most 59 characters.
  const std::vector<std::vector<std::string>> options = {{"-o", "out.89t"},
                                                         {"-o", "out.txt"},
                                                         {"-o", "new.89t"},
                                                         {"-o", "in.txt"},
                                                         {"-o", "dir"},
                                                         {"-o", ""},
                                                         {"-o", "link"},
                                                         {"-p", "1"},
                                                         {"-p", "7"},
                                                         {"-p", "40"},
                                                         {"-v", "Memo"},
                                                         {"-v", "abcdefgh"},
                                                         {"-f", "Work"},
                                                         {"-8"},
                                                         {"-9"},
                                                         {"-P"},
                                                         {"-d"}};
  // The length is given because the string holds a zero byte. CR and LF stand in it twice, so each
  // makes up about a fifth of the characters and line ends in all orders are common.
  const std::string alphabet("ab \r\n\r\n\0\x80\xFF", 10);
  TempDir dir;
  fs::create_directory(dir / "dir");
  dir.write("out.89t", "old");
  // The relative target is resolved from the link's own directory, so it leads to out.89t there.
  // On Windows "link" is simply one more new name.
  if (!testing_support::testing_windows()) fs::create_symlink("out.89t", dir / "link");
  std::vector<int> statuses;
  for (int run = 0; run < 120; ++run) {
    std::string text(random() % 60, ' ');
    for (char& c : text) c = pick(alphabet);
    // Both inputs are written anew for each run, since an earlier one may have used in.txt as its
    // output.
    dir.write("in.txt", text);
    // Filler stands in place of a header, so the random text is what the decoder has to deal with.
    dir.write("var.89t", std::string(varfile::text_offset + 1, 'h') + text);
    std::vector<std::string> args = pick(inputs);
    for (auto extra = random() % 4; extra > 0; --extra) {
      const auto& option = pick(options);
      // Before or after the input option, as a user may type them.
      args.insert(random() % 2 ? args.begin() : args.end(), option.begin(), option.end());
    }
    // "Hi\ny" serves the editor and the question in one go when -d is among the options; the
    // others mostly test the answer.
    const std::string keys = pick(std::vector<std::string>{"y", "Y", "n", "", "Hi\ny"});
    std::string shown;
    for (const std::string& arg : args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown + "keys [" + keys + "]");
    const ModelRun model = model_run(args, keys, dir);
    // None of the names above has a separator, so no run is skipped here. An option added later
    // that writes elsewhere would stop the test before the program starts.
    ASSERT_FALSE(model.writes_elsewhere);
    const Outcome outcome = run_mirvex(args, keys, dir.path());
    EXPECT_EQ(outcome.out, model.out);
    EXPECT_EQ(outcome.status, model.status);
    if (model.status == 0) {
      EXPECT_EQ(testing_support::read_file(*model.output), model.written);
    }
    // Collected for the check at the end, which fails if the random choices no longer reach one of
    // the listed results.
    statuses.push_back(model.status);
  }
  // The runs reach the conversions and their failures, not just the command line.
  for (const int status : {0, 3, 5, 6, 12})
    EXPECT_NE(std::count(statuses.begin(), statuses.end(), status), 0) << status;
}

}  // namespace
