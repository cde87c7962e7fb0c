// Black-box tests of the one-line hints on standard error: for those who ask
// for help as other tools are asked, and for arguments a run passes over.
// Standard output and the status stay what they always were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "mirvex_version.hpp"
#include "run_program.hpp"

namespace {

using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using namespace testing_support::cli;

// On Windows there is no man: the README comes with mirvex.exe.
const std::string help_hint =
    "mirvex " + std::string(mirvex_version) +
    ": run mirvex without arguments for the usage, or see " +
    (testing_support::testing_windows() ? "README.txt beside mirvex.exe" : "man mirvex") + "\n";

TEST(Hints, HelpAndVersionStayBadOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string bad;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, "--help", help_hint},
      {{"-h"}, "-h", help_hint},
      {{"--version"}, "--version", help_hint},
      {{"-ic", "notes.txt", "--help"}, "--help", help_hint},
      {{"-x"}, "-x", ""},  // any other bad option has no hint
      {{"--helpme"}, "--helpme", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    TempDir dir;
    dir.write("notes.txt", notes);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + bad_option(c.bad));
    EXPECT_EQ(run.status, 5);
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
      {{"a.txt"},
       banner + "  You must specify an input file\n",
       7,
       "mirvex: note: passed over, one file a run: 'a.txt'\n"},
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

}  // namespace
