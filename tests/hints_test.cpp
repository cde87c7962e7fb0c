// Black-box tests of the help and the notes on standard error: for those
// who ask for help as other tools are asked, for arguments a run passes
// over or a command line without -ic or -ip, and for names the calculator
// refuses. Standard output and the status stay what they always were.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli_fixtures.hpp"
#include "mirvex_version.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using namespace testing_support::cli;

// Where the documentation is: the manual page, or the README beside mirvex.exe.
std::string manual() {
  return testing_support::testing_windows() ? "README.txt beside mirvex.exe" : "man mirvex";
}

const std::string version_hint = "mirvex " + std::string(mirvex_version) +
                                 ": run mirvex without arguments for the usage, or see " +
                                 manual() + "\n";

// The help lists the usage, every option, every status and where the manual is.
void expect_complete_help(const std::string& help) {
  EXPECT_TRUE(help.starts_with("mirvex " + std::string(mirvex_version) + ": converts PC text"));
  for (const char* line :
       {"\n  mirvex -ic FILE [-o FILE] [-f FOLDER] [-v NAME] [-p POSITION]\n"
        "                  [-8|-9|-P|-V] [-d] [-u|-w] [-l] [-t]\n",
        "\n  mirvex -ip FILE [-o FILE] [-u] [-l]\n", "\n  -ic FILE ", "\n  -ip FILE ",
        "\n  -o FILE ", "\n  -f FOLDER ", "\n  -v NAME ", "\n  -p POSITION ",
        "\n  -8, -9, -P, -V\n", "\n  -d ", "\n  -u ", "\n  -w ", "\n  -l ",
        "\n  -t          replace characters the calculator lacks by the nearest ones\n"
        "              (implies -u, unless -w)\n",
        "\n  -h, --help ", "\nExit status:\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(help.find(line), std::string::npos);
  }
  for (int status = 0; status <= 13; ++status) {
    SCOPED_TRACE(status);
    char line[8];
    std::snprintf(line, sizeof line, "\n%4d  ", status);
    EXPECT_NE(help.find(line), std::string::npos);
  }
  EXPECT_TRUE(help.ends_with("\nThe manual: " + manual() + "\n"));
}

TEST(Hints, HelpAndVersionStayBadOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string bad;
    bool help;        // the complete help on standard error
    std::string err;  // else this
  };
  const Case cases[] = {
      {{"--help"}, "--help", true, ""},
      {{"-h"}, "-h", true, ""},
      {{"/h"}, "/h", false, ""},  // the help is asked for as POSIX tools are asked
      {{"--version"}, "--version", false, version_hint},
      {{"-ic", "notes.txt", "--help"}, "--help", true, ""},
      {{"-x"}, "-x", false, ""},  // any other bad option has no hint
      {{"--helpme"}, "--helpme", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    TempDir dir;
    dir.write("notes.txt", notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + bad_option(c.bad));
    EXPECT_EQ(run.status, 5);
    if (c.help)
      expect_complete_help(run.err);
    else
      EXPECT_EQ(run.err, c.err);
  }
}

TEST(Hints, PassedOverArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;
  };
  const std::string converted = banner + "Converting from a.txt to a.89t\n" + to_calc_progress;
  const Case cases[] = {
      {{"-ic", "a.txt", "b.txt", "c d.txt"},
       converted,
       0,
       "mirvex: note: passed over, one file a run: 'b.txt' 'c d.txt'\n"},
      {{"b.txt", "-ic", "a.txt"},
       converted,
       0,
       "mirvex: note: passed over, one file a run: 'b.txt'\n"},
      {{"-ic", "a.txt"}, converted, 0, ""},
      {{"-ic", "a.txt", "-v", "b"},
       banner + "Converting from a.txt to b.89t\n" + to_calc_progress,
       0,
       ""},  // a value is not passed over
      // A bad option ends the reading before -ic could be found.
      {{"b.txt", "-x", "-ic", "a.txt"},
       banner + bad_option("-x"),
       5,
       "mirvex: note: passed over, one file a run: 'b.txt'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    dir.write("a.txt", notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

// Without -ic and -ip, the note gives the command that was probably meant:
// -ip for a calculator file (.89t, .92t, .9xt, .v2t in any case), -ic for any
// other, before the first file where it stands, without further files.
TEST(Hints, MissingDirectionGivesTheProbableCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"notes.txt"}, "mirvex: note: to convert notes.txt, run: mirvex -ic notes.txt\n"},
      {{"notes.89t"}, "mirvex: note: to convert notes.89t, run: mirvex -ip notes.89t\n"},
      {{"OLD.9XT", "-u"}, "mirvex: note: to convert OLD.9XT, run: mirvex -ip OLD.9XT -u\n"},
      {{"memo.V2T"}, "mirvex: note: to convert memo.V2T, run: mirvex -ip memo.V2T\n"},
      {{"memo.92t.txt"}, "mirvex: note: to convert memo.92t.txt, run: mirvex -ic memo.92t.txt\n"},
      {{"-9", "notes.txt", "-v", "memo"},
       "mirvex: note: to convert notes.txt, run: mirvex -9 -ic notes.txt -v memo\n"},
      // The value of -o is no file to convert, though it has the same name.
      {{"-o", "notes.txt", "notes.txt"},
       "mirvex: note: to convert notes.txt, run: mirvex -o notes.txt -ic notes.txt\n"},
      {{"a.txt", "b.txt"}, "mirvex: note: to convert a.txt, run: mirvex -ic a.txt\n"},
      // Quoted so that it can be pasted into a shell.
      {{"my notes.txt", "-o", "it's.89t"},
       "mirvex: note: to convert my notes.txt, run: mirvex -ic 'my notes.txt' -o 'it'\\''s.89t'\n"},
      {{}, ""},  // no arguments: the usage, status 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + (c.args.empty() ? usage : "  You must specify an input file\n"));
    EXPECT_EQ(run.status, c.args.empty() ? 4 : 7);
    EXPECT_EQ(run.err, c.err);
  }
}

// A name the calculator would refuse is noted, and stored as given all the same.
TEST(Hints, NamesTheCalculatorRefusesAreNoted) {
  struct Case {
    std::vector<std::string> args;
    std::string varname;  // as the file stores it
    std::string folname;
    std::string err;
    // A name beyond ASCII: Windows hands it over in its code page, so it
    // is refused under -u (status 9) and other bytes without.
    bool beyond_ascii = false;
  };
  const auto refused = [](std::string_view what, std::string_view name) {
    return "mirvex: note: the calculator may refuse the " + std::string(what) + " name '" +
           std::string(name) + "': it takes letters, digits and _, and no digit first; stored " +
           "as given\n";
  };
  const Case cases[] = {
      {{"-v", "Memo_2"}, "Memo_2", "main", ""},  // upper case is no fault
      {{"-v", "1abc"}, "1abc", "main", refused("variable", "1abc")},
      {{"-v", "a-b"}, "a-b", "main", refused("variable", "a-b")},
      {{"-f", "my.f"}, "notes", "my.f", refused("folder", "my.f")},
      {{"-f", "9", "-v", "x y"}, "x y", "9", refused("variable", "x y") + refused("folder", "9")},
      // Greek and accented letters of the calculator's set are letters.
      {{"-u", "-v", "caf\xC3\xA9\xCF\x80"}, "caf\xE9\x8C", "main", "", true},
      {{"-u", "-v", "x\xC2\xB2"}, "x\xB2", "main", refused("variable", "x\xC2\xB2"), true},
      // Without -u the bytes are the name: the UTF-8 of é is two other characters.
      {{"-v", "caf\xC3\xA9"}, "caf\xC3\xA9", "main", refused("variable", "caf\xC3\xA9"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    if (c.beyond_ascii && testing_support::testing_windows()) continue;
    TempDir dir;
    dir.write("notes.txt", notes);
    std::vector<std::string> args = {"-ic", "notes.txt", "-o", "out.89t"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, banner + "Converting from notes.txt to out.89t\n" + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    const std::string file = dir.read("out.89t");
    const auto field = [&file](std::size_t offset) {
      const std::string bytes = file.substr(offset, varfile::name_field_size);
      return bytes.substr(0, bytes.find('\0'));
    };
    EXPECT_EQ(field(varfile::varname_offset), c.varname);
    EXPECT_EQ(field(varfile::folder_offset), c.folname);
  }
  // A derived name is looked at too; converting back stores no name.
  TempDir dir;
  dir.write("2 notes.txt", notes);
  const Outcome there = run_mirvex({"-ic", "2 notes.txt"}, "", dir.path());
  EXPECT_EQ(there.err, refused("variable", "2 notes"));
  EXPECT_EQ(run_mirvex({"-ip", "2 notes.89t", "-o", "back.txt"}, "", dir.path()).err, "");
}

}  // namespace
