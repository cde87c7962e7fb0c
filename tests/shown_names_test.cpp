// Black-box tests of names in messages: a name's control characters would
// drive the terminal the messages reach (ESC ] 0 ; sets its title, ESC [
// rewrites the screen), so each is shown as '?', on both streams, while the
// files and variables keep their bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"

namespace {

using namespace testing_support::cli;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

// ESC, BEL, CR and DEL, as a title-setting sequence carries them.
const std::string hostile = "x\x1B]0;t\x07\r\x7F";
const std::string shown = "x?]0;t???";
// U+009B, CSI, in UTF-8.
const std::string csi = "c\xC2\x9B";

// The note on the command that was meant for a file of that name: it is
// tried, and it cannot be typed. Under Wine no file of such a name opens:
// nothing is tried, and the next step is the help.
std::string untypable_or_help(const std::string& shown_name) {
  if (testing_support::testing_windows())
    return "mirvex: note: for the options, run: mirvex --help\n";
  return "mirvex: note: the argument '" + shown_name +
         "' holds a control character, which cannot be typed: no command is suggested\n";
}

// Every message kind that names a file or a variable, each with a name
// that holds the control characters, on the stream where it goes.
TEST(ShownNames, ControlCharactersAreQuestionMarksOnBothStreams) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string input;  // the answer to the question
    std::string out;
    std::string err;
    int status;
    // Windows file names hold no control characters: the rows that need
    // such a file, or its system's reason, are for POSIX.
    bool on_windows = true;
  };
  const std::string variable_note =
      "mirvex: note: the calculator may refuse the variable name 'x?]0;t?"
      "?': it takes letters, "
      "digits and _, and no digit first; stored as given\n";
  const Case cases[] = {
      {"the Converting line, and the note on a variable name",
       {"-ic", hostile + ".txt"},
       "",
       converting(shown + ".txt",
                  "x?]0;t?"
                  "?.89t") +
           to_calc_progress,
       variable_note,
       0,
       false},
      {"a bad option",
       {"-ic", "notes.txt", "-" + hostile},
       "",
       banner + bad_option("-" + shown),
       "mirvex: note: for the options, run: mirvex --help\n",
       5},
      {"an input that does not open",
       {"-ic", hostile + "missing.txt"},
       "",
       banner + not_found,
       "mirvex: cannot read '" + shown + "missing.txt': No such file or directory\n",
       1,
       false},
      {"an output that cannot be written",
       {"-ic", "notes.txt", "-o", hostile + "no/out.89t"},
       "",
       converting("notes.txt", "out.89t") + create_error,
       "mirvex: cannot write '" + shown + "no/out.89t': No such file or directory\n",
       3,
       false},
      {"an output kept",
       {"-ic", "notes.txt", "-o", hostile + ".89t"},
       "n",
       converting("notes.txt", shown + ".89t") + question + "n\n" + create_error,
       "mirvex: '" + shown + ".89t' is kept: the answer was not y\n",
       3,
       false},
      {"the input itself",
       {"-ic", hostile + ".txt", "-o", hostile + ".txt"},
       "",
       converting(shown + ".txt", shown + ".txt") + create_error,
       variable_note + "mirvex: '" + shown + ".txt' is the input itself\n",
       3,
       false},
      {"files passed over",
       {"-ic", "notes.txt", hostile},
       "",
       converting_notes + to_calc_progress,
       "mirvex: note: passed over, one file a run: '" + shown + "'\n",
       0},
      {"a variable name too long",
       {"-ic", "notes.txt", "-v", hostile + "long"},
       "",
       banner + "  Bad variable name\n",
       "mirvex: the variable name '" + shown +
           "long' is longer than 8 characters\n"
           // The name offered holds none of them, and is typed as it reads.
           "mirvex: note: the calculator takes the variable name 'x0tlong': mirvex -ic notes.txt "
           "-v "
           "x0tlong\n",
       9},
      {"a folder name the calculator refuses",
       {"-ic", "notes.txt", "-f", "b\x1B[2J"},
       "",
       converting_notes + to_calc_progress,
       "mirvex: note: the calculator may refuse the folder name 'b?[2J': it takes letters, "
       "digits and _, and no digit first; stored as given; with one it takes: mirvex -ic "
       "notes.txt -f b2J\n",
       0},
      {"no variable name from the input",
       {"-ic", hostile + "/.txt"},
       "",
       banner + "  Bad variable name\n",
       "mirvex: no variable name comes from '" + shown +
           "/.txt': give one with -v\n"
           "mirvex: note: the argument '" +
           shown +
           "/.txt' holds a control character, which cannot be typed: no command is suggested\n",
       9,
       false},
      // '?' would name another file: no command is suggested, and the note
      // says which argument cannot be typed.
      {"no suggested command",
       {hostile + ".txt"},
       "",
       banner + "  You must specify an input file\n",
       untypable_or_help(shown + ".txt"),
       7},
      // A C1 control (U+009B, CSI) is one too, in every mode.
      {"a C1 control under -u",
       {"-ic", "notes.txt", "-u", "-o", csi + "2J.89t"},
       "",
       converting("notes.txt", "c?2J.89t") + to_calc_progress,
       "",
       0},
      {"a C1 control without -u",
       {"-ic", "notes.txt", "-o", csi + "2J.89t"},
       "",
       converting("notes.txt", "c?2J.89t") + to_calc_progress,
       "",
       0},
      {"a C1 control in an input that does not open",
       {"-ic", csi + "2J.txt"},
       "",
       banner + not_found,
       "mirvex: cannot read 'c?2J.txt': No such file or directory\n",
       1,
       false},
      {"a C1 control in the command that was meant",
       {csi + "2K.txt"},
       "",
       banner + "  You must specify an input file\n",
       untypable_or_help("c?2K.txt"),
       7},
  };
  for (const Case& c : cases) {
    if (testing_support::testing_windows() && !c.on_windows) continue;
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write(hostile + ".txt", notes);
    dir.write(hostile + ".89t", "old");
    std::filesystem::create_directory(dir / hostile);
    dir.write(hostile + "/.txt", notes);
    dir.write(csi + "2K.txt", notes);  // the file that was meant: tried, and its command not typed
    const Outcome run = run_mirvex(c.args, c.input, dir.path());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

// The files and variables keep every byte of their names.
TEST(ShownNames, FilesAndVariablesKeepTheirBytes) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "Windows file names hold no control characters";
  TempDir dir;
  dir.write(hostile + ".txt", notes);
  const Outcome run = run_mirvex({"-ic", hostile + ".txt"}, "", dir.path());
  EXPECT_EQ(run.status, 0);
  const std::string file = dir.read("x\x1B]0;t\x07\r.89t");
  ASSERT_GT(file.size(), varfile::varname_offset + 8);
  EXPECT_EQ(file.substr(varfile::varname_offset, 8), "x\x1B]0;t\x07\r");
}

}  // namespace
