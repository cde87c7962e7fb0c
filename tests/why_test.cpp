// Black-box tests of the line on standard error that says why a run failed
// when its message on standard output does not: in the words of the
// system's error where there is one. Standard output and the status stay
// byte for byte what they always were.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "ordinary_user.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support::cli;
using testing_support::ChildSetup;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

const std::string help_note = "mirvex: note: for the options, run: mirvex --help\n";

struct Case {
  std::vector<std::string> args;
  std::string keys;
  std::string out;  // what standard output has always said
  int status;
  std::string err;     // the line that says why, or nothing, and what to do next
  bool posix = false;  // the system's words are those of POSIX systems
};

void check(const Case& c, const fs::path& where, const ChildSetup& setup = {}) {
  const Outcome run = run_mirvex(c.args, c.keys, where, setup);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
}

TEST(Why, FailuresSayWhyOnStandardError) {
  const Case cases[] = {
      // The input.
      {{"-ic", "adir"},
       "",
       banner + not_found,
       1,
       "mirvex: cannot read 'adir': Is a directory\n",
       true},
      {{"-ip", "missing.89t"},
       "",
       banner + not_found,
       1,
       "mirvex: cannot read 'missing.89t': No such file or directory\n"},
      // No input named: the help is what to read next.
      {{"-ic"},
       "",
       banner + not_found,
       1,
       "mirvex: cannot read '': No such file or directory\n" + help_note},
      // The answer to the question.
      {{"-ic", "notes.txt", "-o", "old.89t"},
       "n",
       converting("notes.txt", "old.89t") + question + "n\n" + create_error,
       3,
       "mirvex: 'old.89t' is kept: the answer was not y\n"},
      {{"-ic", "notes.txt", "-o", "old.89t"},  // the end of the input answers no
       "",
       converting("notes.txt", "old.89t") + question + "n\n" + create_error,
       3,
       "mirvex: 'old.89t' is kept: the answer was not y\n"},
      // The output.
      {{"-ic", "notes.txt", "-o", "./notes.txt"},  // refused whatever the answer: not asked
       "y",
       converting("notes.txt", "notes.txt") + create_error,
       3,
       "mirvex: './notes.txt' is the input itself\n"},
      {{"-ic", "notes.txt", "-o", "/dev/full"},
       "",
       converting("notes.txt", "full") + to_calc_before_writing + create_error,
       3,
       "mirvex: cannot write '/dev/full': No space left on device\n",
       true},
      {{"-ip", "notes.89t", "-o", "/dev/full"},
       "",
       converting("notes.89t", "full") + to_pc_before_writing + create_error,
       3,
       "mirvex: cannot write '/dev/full': No space left on device\n",
       true},
      {{"-ic", "notes.txt", "-o", "adir"},
       "",
       converting("notes.txt", "adir") + create_error,
       3,
       "mirvex: cannot write 'adir': Is a directory\n"},
      {{"-ic", "notes.txt", "-o", "nodir/x.89t"},
       "",
       converting("notes.txt", "x.89t") + create_error,
       3,
       "mirvex: cannot write 'nodir/x.89t': No such file or directory\n",
       true},
      {{"-ic", "notes.txt", "-o", ""},
       "",
       converting("notes.txt", "") + create_error,
       3,
       "mirvex: cannot write '': No such file or directory\n"},
      // Names.
      {{"-ic", "notes.txt", "-v", "abcdefghi"},
       "",
       banner + "  Bad variable name\n",
       9,
       "mirvex: the variable name 'abcdefghi' is longer than 8 characters\n"
       "mirvex: note: the calculator takes the variable name 'abcdefgh': mirvex -ic notes.txt -v "
       "abcdefgh\n"},
      {{"-ic", "notes.txt", "-v", ""},
       "",
       banner + "  Bad variable name\n",
       9,
       "mirvex: the variable name is empty\n"
       "mirvex: note: the calculator takes the variable name 'notes': mirvex -ic notes.txt -v "
       "notes\n"},
      {{"-ic", "notes.txt", "-f", "abcdefghi"},
       "",
       banner + "  Bad folder name\n",
       10,
       "mirvex: the folder name 'abcdefghi' is longer than 8 characters\n"
       "mirvex: note: the calculator takes the folder name 'abcdefgh': mirvex -ic notes.txt -f "
       "abcdefgh\n"},
      {{"-ic", "notes.txt", "-u", "-v", "x\xE2\x89\x88"},  // x and the sign for nearly equal
       "",
       banner + "  Bad variable name\n",
       9,
       "mirvex: the variable name 'x\xE2\x89\x88' holds a character the calculator lacks\n"
       "mirvex: note: the calculator takes the variable name 'x': mirvex -ic notes.txt -u -v x\n",
       true},
      {{"-ic", "notes.txt", "-u", "-f", "a\xFF"},
       "",
       banner + "  Bad folder name\n",
       10,
       "mirvex: the folder name 'a\xFF' is not UTF-8\n"
       "mirvex: note: the calculator takes the folder name 'a': mirvex -ic notes.txt -u -f a\n",
       true},
      {{"-ic", ".txt"},
       "",
       banner + "  Bad variable name\n",
       9,
       "mirvex: no variable name comes from '.txt': give one with -v\n"
       "mirvex: note: the calculator takes the variable name 'notes': mirvex -ic .txt -v notes\n"},
      // Messages that say their cause need no more than the next step.
      {{"-ic", "notes.txt", "-p", "0"}, "", banner + bad_position, 11, help_note},
      {{"-ip", "notes.89t", "-v", "x"},
       "",
       banner + pc_options,
       6,
       "mirvex: note: without -v, it converts: mirvex -ip notes.89t\n"},
      {{"-ic", "notes.txt", "-o", "new.89t"},
       "",
       converting("notes.txt", "new.89t") + to_calc_progress,
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    if (c.posix && testing_support::testing_windows()) continue;
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write(".txt", notes);
    dir.write("old.89t", "old");
    // A header, the first line mark and a text, so that -ip has something to write.
    dir.write("notes.89t", std::string(varfile::text_offset + 1, 'h') + "text\r x");
    fs::create_directory(dir / "adir");
    check(c, dir.path());
    EXPECT_EQ(dir.read("old.89t"), "old");
  }
}

// An ordinary user's refused replacement says what the system said.
TEST(Why, RefusedReplacementsSayWhy) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  struct Owned {
    const char* why;
    bool own;  // the user's own file, else root's
    mode_t mode;
  };
  const Owned cases[] = {
      {"another user's file", false, 0644},
      {"the user's own write-protected file", true, 0444},
  };
  for (const Owned& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    user->give(dir.path());
    dir.write("notes.txt", notes);
    dir.write("shared.89t", "old");
    if (c.own) user->give(dir / "shared.89t");
    ASSERT_EQ(chmod((dir / "shared.89t").c_str(), c.mode), 0);
    // Refused whatever the answer, so not asked.
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "shared.89t"}, "y", dir.path(),
                                   user->become(), user->program);
    EXPECT_EQ(run.out, converting("notes.txt", "shared.89t") + create_error);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "mirvex: cannot replace 'shared.89t': Permission denied\n");
    EXPECT_EQ(dir.read("shared.89t"), "old");
  }
  // A new file where the user may not create one.
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.write("notes.txt", notes);
  const Outcome run =
      run_mirvex({"-ic", "notes.txt"}, "", dir.path(), user->become(), user->program);
  EXPECT_EQ(run.out, converting("notes.txt", "notes.89t") + create_error);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "mirvex: cannot write 'notes.89t': Permission denied\n");
}

// A write past the file-size limit fails as the system says.
TEST(Why, FileSizeLimitSaysWhy) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX limits";
  TempDir dir;
  dir.write("big.txt", std::string(5000, 'x'));
  const ChildSetup one_kilobyte = [] {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1024;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  };
  check({{"-ic", "big.txt"},
         "",
         converting("big.txt", "big.89t") + to_calc_before_writing + create_error,
         3,
         "mirvex: cannot write 'big.89t': File too large\n"},
        dir.path(), one_kilobyte);
}

}  // namespace
