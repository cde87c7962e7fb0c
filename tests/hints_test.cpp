// Black-box tests of the help and the notes on standard error: for those
// who ask for help as other tools are asked, for arguments a run passes
// over or a command line without -ic or -ip, and for names the calculator
// refuses. Standard output and the status stay what they always were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// What a refused command line leads to when nothing more fits.
const std::string help_note = "mirvex: note: for the options, run: mirvex --help\n";

const std::string version_line = "mirvex " + std::string(mirvex_version) +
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
        "\n  -h, --help  this help, alone on the command line",
        "\n  --version   the version, alone on the command line\n", "\nExit status:\n",
        "\nMessages and this help go to standard output, notes to standard error.\n"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(help.find(line), std::string::npos);
  }
  for (int status = 0; status <= 14; ++status) {
    SCOPED_TRACE(status);
    char line[8];
    std::snprintf(line, sizeof line, "\n%4d  ", status);
    EXPECT_NE(help.find(line), std::string::npos);
  }
  EXPECT_TRUE(help.ends_with("\nThe manual: " + manual() + "\n"));
}

// Alone on the command line, -h, --help (and /? on Windows) print the
// banner and the complete help on standard output, --version its line,
// and the run ends with status 0, as other tools do.
TEST(Hints, HelpAndVersionAlone) {
  std::vector<std::vector<std::string>> helps = {{"--help"}, {"-h"}};
  if (testing_support::testing_windows()) helps.push_back({"/?"});
  for (const auto& args : helps) {
    SCOPED_TRACE(args.front());
    TempDir dir;
    const Outcome run = run_mirvex(args, "", dir.path());
    ASSERT_TRUE(run.out.starts_with(banner));
    expect_complete_help(run.out.substr(banner.size()));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
  }
  TempDir dir;
  const Outcome run = run_mirvex({"--version"}, "", dir.path());
  EXPECT_EQ(run.out, banner + version_line);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// The help read through a pipe that closes early, as `mirvex --help | head` does.
TEST(Hints, HelpThroughHead) {
  std::string command = "set -o pipefail; ";
  for (const std::string& word : testing_support::program_command({"--help"}))
    command += "'" + word + "' ";
  command += "</dev/null 2>/dev/null | head -n 3";
  FILE* pipe = popen(("bash -c \"" + command + "\"").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string shown;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    shown.append(buffer, got);
  const int status = pclose(pipe);
  EXPECT_EQ(shown, banner + "mirvex " + std::string(mirvex_version) +
                       ": converts PC text files to TI-89 (and TI-89 Titanium), TI-92,\n"
                       "TI-92 Plus and Voyage 200 text variables and back.\n");
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Anywhere else they are bad options, as every unknown option is, with a
// note that tells where they work.
TEST(Hints, HelpAndVersionAmongOthersAreBadOptions) {
  const auto hint = [](const std::string& what, const std::string& option) {
    return "mirvex: note: for " + what + ", run " + option + " alone: mirvex " + option + "\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string bad;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"-ic", "notes.txt", "--help"}, "--help", hint("the help", "--help")},
      {{"-h", "-ic", "notes.txt"}, "-h", hint("the help", "-h")},
      {{"--version", "-u"}, "--version", hint("the version", "--version")},
      {{"--help", "--help"}, "--help", hint("the help", "--help")},
      // Any other bad option leads to the help, those that look like a
      // request for it and the others.
      {{"/h"}, "/h", help_note},
      {{"-help"}, "-help", help_note},
      {{"-?"}, "-?", help_note},
      {{"--hepl"}, "--hepl", help_note},
      {{"-x"}, "-x", help_note},
      {{"--helpme"}, "--helpme", help_note},
      {{"-W"}, "-W", help_note},
      // Where the reason says what to do, the note is the reason.
      {{"-ic", "notes.txt", "-u", "-w"},
       "-w",
       "mirvex: note: -u and -w both name the text's encoding: give one of them\n"},
      {{"-ic", "notes.txt", "-w", "-u"},
       "-u",
       "mirvex: note: -u and -w both name the text's encoding: give one of them\n"},
      {{"-w", "-ip", "notes.txt"}, "-w", "mirvex: note: -w is for -ic alone\n"},
      {{"-ip", "notes.txt", "-w"}, "-w", "mirvex: note: -w is for -ic alone\n"},
      {{"-ic", "notes.txt", "-u", "-u"}, "-u", "mirvex: note: -u is given twice: give it once\n"},
      {{"-ic", "notes.txt", "/l", "-l"}, "-l", "mirvex: note: -l is given twice: give it once\n"},
      {{"-ic", "notes.txt", "-o", "a.89t", "-o", "b.89t"},
       "-o",
       "mirvex: note: -o is given twice: give it once\n"},
      {{"-8", "-9", "-ic", "notes.txt"},
       "-9",
       "mirvex: note: -8 and -9 both name the model: give one of them\n"},
      {{"-ic", "notes.txt", "/V", "-P"},
       "-P",
       "mirvex: note: /V and -P both name the model: give one of them\n"},
      {{"-ic", "notes.txt", "-ip", "notes.txt"},
       "-ip",
       "mirvex: note: -ic and -ip both name the file to convert: give one of them\n"},
      {{"-ic", "notes.txt", "-ic", "notes.txt"},
       "-ic",
       "mirvex: note: -ic is given twice: give it once\n"},
  };
  // /? asks for the help in cmd alone; elsewhere it is an option like any other.
  if (testing_support::testing_windows())
    cases.push_back({{"-ic", "notes.txt", "/?"}, "/?", hint("the help", "/?")});
  else
    cases.push_back({{"/?"}, "/?", help_note});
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
      // A bad option ends the reading before -ic could be found.
      {{"b.txt", "-x", "-ic", "a.txt"},
       banner + bad_option("-x"),
       5,
       "mirvex: note: passed over, one file a run: 'b.txt'\n" + help_note},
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

// Without -ic and -ip, the note gives the command that was probably meant,
// tried on the file: -ip for a calculator variable, -ic for a text, before
// the first file where it stands, without further files. Where no file
// opens, the next step is the help.
TEST(Hints, MissingDirectionGivesTheProbableCommand) {
  TempDir dir;
  for (const char* text : {"notes.txt", "memo.92t.txt", "a.txt", "b.txt", "my notes.txt"})
    dir.write(text, notes);
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "variable.89t"}, "", dir.path()).status, 0);
  for (const char* variable : {"notes.89t", "OLD.9XT", "memo.V2T"})
    dir.write(variable, dir.read("variable.89t"));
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
      // A word that names no file is left out: the file is the one meant.
      {{"ic", "a.txt"}, "mirvex: note: to convert a.txt, run: mirvex -ic a.txt\n"},
      // Quoted so that it can be pasted into the shell: on Windows into cmd
      // and PowerShell, which starts a string at a bare quote.
      {{"my notes.txt", "-o", "it's.89t"},
       testing_support::testing_windows()
           ? "mirvex: note: to convert my notes.txt, run: mirvex -ic \"my notes.txt\" -o "
             "\"it's.89t\"\n"
           : "mirvex: note: to convert my notes.txt, run: mirvex -ic 'my notes.txt' -o "
             "'it'\\''s.89t'\n"},
      // An empty value is quoted too; PowerShell 5 would drop it.
      {{"notes.txt", "-o", ""},
       testing_support::testing_windows()
           ? "mirvex: note: the argument '' cannot be typed into PowerShell, which drops an "
             "empty argument: no command is suggested\n"
           : "mirvex: note: to convert notes.txt, run: mirvex -ic notes.txt -o ''\n"},
      // Nothing to convert: the help. A word that asks for it does too,
      // unless a file of its name is there.
      {{"missing.txt"}, help_note},
      {{"help"}, help_note},
      {{"help", "a.txt"}, help_note},
      {{"-u"}, help_note},
      {{}, help_note},  // no arguments: the usage, status 4, and the help
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + (c.args.empty() ? usage : "  You must specify an input file\n"));
    EXPECT_EQ(run.status, c.args.empty() ? 4 : 7);
    EXPECT_EQ(run.err, c.err);
  }
  dir.write("help", notes);
  EXPECT_EQ(run_mirvex({"help"}, "", dir.path()).err,
            "mirvex: note: to convert help, run: mirvex -ic help\n");
}

// The direction of that command is the file's, as its first bytes tell:
// a text named like a variable converts with -ic, a variable named like a
// text with -ip. A file that cannot be read is not tried, and gets no
// command: the help is the next step.
TEST(Hints, MissingDirectionFollowsTheFilesBytes) {
  TempDir dir;
  dir.write("letter.89t", notes);
  ASSERT_EQ(run_mirvex({"-ic", "letter.89t", "-o", "variable.89t"}, "", dir.path()).status, 0);
  dir.write("real.txt", dir.read("variable.89t"));
  dir.write("short.89t", "**TI89*");  // one byte short of a signature
  std::filesystem::create_directory(dir / "folder.89t");
  const bool fifo = !testing_support::testing_windows();
  if (fifo) {
    ASSERT_EQ(mkfifo((dir / "pipe.89t").c_str(), 0600), 0);
  }
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"letter.89t"}, "mirvex: note: to convert letter.89t, run: mirvex -ic letter.89t\n"},
      {{"real.txt", "-u"}, "mirvex: note: to convert real.txt, run: mirvex -ip real.txt -u\n"},
      {{"-o", "letter.89t", "real.txt"},
       "mirvex: note: to convert real.txt, run: mirvex -o letter.89t -ip real.txt\n"},
      {{"short.89t"}, "mirvex: note: to convert short.89t, run: mirvex -ic short.89t\n"},
      // Neither is read: a folder, and a pipe, whose reading would wait.
      {{"folder.89t"}, help_note},
      {{"missing.89t"}, help_note},
  };
  if (fifo) cases.push_back({{"pipe.89t"}, help_note});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + "  You must specify an input file\n");
    EXPECT_EQ(run.status, 7);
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
  // With the command, tried, that gives one it takes; the other options stay.
  const auto refused = [](std::string_view what, std::string_view name, std::string_view given) {
    return "mirvex: note: the calculator may refuse the " + std::string(what) + " name '" +
           std::string(name) + "': it takes letters, digits and _, and no digit first; stored " +
           "as given; with one it takes: mirvex -ic notes.txt -o out.89t " + std::string(given) +
           "\n";
  };
  const bool cmd = testing_support::testing_windows();
  const Case cases[] = {
      {{"-v", "Memo_2"}, "Memo_2", "main", ""},  // upper case is no fault
      {{"-v", "1abc"}, "1abc", "main", refused("variable", "1abc", "-v n1abc")},
      {{"-v", "a-b"}, "a-b", "main", refused("variable", "a-b", "-v ab")},
      {{"-f", "my.f"}, "notes", "my.f", refused("folder", "my.f", "-f myf")},
      {{"-f", "9", "-v", "x y"},
       "x y",
       "9",
       refused("variable", "x y", "-f 9 -v xy") +
           refused("folder", "9", cmd ? "-f n9 -v \"x y\"" : "-f n9 -v 'x y'")},
      // Greek and accented letters of the calculator's set are letters.
      {{"-u", "-v", "caf\xC3\xA9\xCF\x80"}, "caf\xE9\x8C", "main", "", true},
      {{"-u", "-v", "x\xC2\xB2"},
       "x\xB2",
       "main",
       refused("variable", "x\xC2\xB2", "-u -v x"),
       true},
      // Without -u the bytes are the name: the UTF-8 of é is two other
      // characters, which -u stores as the one it is.
      {{"-v", "caf\xC3\xA9"},
       "caf\xC3\xA9",
       "main",
       "mirvex: note: the calculator may refuse the variable name 'caf\xC3\xA9': it takes "
       "letters, digits and _, and no digit first; stored as given; -u stores it in the "
       "calculator's own letters: mirvex -ic notes.txt -u -o out.89t -v 'caf\xC3\xA9'\n",
       true},
      {{"-f", "\xCE\xB4"},
       "notes",
       "\xCE\xB4",
       "mirvex: note: the calculator may refuse the folder name '\xCE\xB4': it takes letters, "
       "digits and _, and no digit first; stored as given; -u stores it in the calculator's own "
       "letters: mirvex -ic notes.txt -u -o out.89t -f '\xCE\xB4'\n",
       true},
      // Where -u keeps no name the calculator takes, the letters it keeps,
      // with -u where they are beyond ASCII.
      {{"-v", "\xCE\xB4 x"},
       "\xCE\xB4 x",
       "main",
       "mirvex: note: the calculator may refuse the variable name '\xCE\xB4 x': it takes "
       "letters, digits and _, and no digit first; stored as given; with one it takes: mirvex "
       "-ic notes.txt -u -o out.89t -v '\xCE\xB4x'\n",
       true},
      {{"-v", "\xF0\x9F\x98\x80x"},
       "\xF0\x9F\x98\x80x",
       "main",
       refused("variable", "\xF0\x9F\x98\x80x", "-v x"),
       true},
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
  EXPECT_EQ(there.err,
            "mirvex: note: the calculator may refuse the variable name '2 notes': it "
            "takes letters, digits and _, and no digit first; stored as given; with "
            "one it takes: mirvex -ic " +
                std::string(cmd ? "\"2 notes.txt\"" : "'2 notes.txt'") + " -v n2notes\n");
  EXPECT_EQ(run_mirvex({"-ip", "2 notes.89t", "-o", "back.txt"}, "", dir.path()).err, "");
}

// The note for a Windows text gives a route that converts all 27
// characters at 0x80 to 0x9F, and the test takes it as the note words it:
// iconv on POSIX (Notepad's Save as UTF-8 on Windows, which iconv stands in
// for here), then the option the note names.
TEST(Hints, WindowsTextRouteConvertsEveryCharacter) {
  std::string windows;
  for (int byte = 0x80; byte <= 0x9F; ++byte)
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
      windows += static_cast<char>(byte);
  ASSERT_EQ(windows.size(), 27u);
  TempDir dir;
  dir.write("win.txt", windows + "\r\n");
  const Outcome noted = run_mirvex({"-ic", "win.txt", "-o", "raw.89t"}, "", dir.path());
  EXPECT_EQ(noted.status, 0);
  const std::string lead =
      "mirvex: note: this text holds bytes 0x80 to 0x9F outside UTF-8, which the calculator "
      "shows as Greek letters and symbols; a Windows text converts with -w, or is ";
  ASSERT_TRUE(noted.err.starts_with(lead)) << noted.err;
  const std::string route = noted.err.substr(lead.size());
  const std::string then =
      testing_support::testing_windows() ? ", then converted with " : ", then with ";
  const std::string first = testing_support::testing_windows()
                                ? "saved first as UTF-8 (in Notepad: Save as, Encoding UTF-8)"
                                : "converted first with iconv -f CP1252 -t UTF-8";
  ASSERT_EQ(route.substr(0, first.size() + then.size()), first + then) << route;
  const std::string option = route.substr(first.size() + then.size(), 2);
  ASSERT_EQ(option, "-t");
  // And the command, tried, that converts it: -w, and -t for the characters
  // the calculator lacks.
  EXPECT_EQ(route.substr(first.size() + then.size() + 2),
            "; this one converts it: mirvex -ic win.txt -w -t -o raw.89t\n");
  const std::string iconv = testing_support::testing_windows()
                                ? "iconv -f CP1252 -t UTF-8"
                                : first.substr(std::string("converted first with ").size());
  const std::string to_utf8 =
      "cd '" + dir.path().string() + "' && " + iconv + " win.txt > utf8.txt";
  ASSERT_EQ(std::system(to_utf8.c_str()), 0);
  const Outcome run = run_mirvex({"-ic", "utf8.txt", option.substr(0, 2)}, "", dir.path());
  EXPECT_EQ(run.out, converting("utf8.txt", "utf8.89t") + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  // The ellipsis has a calculator byte; the others become their nearest,
  // but for the florin, the daggers and the modifier circumflex, which have
  // no near form.
  EXPECT_EQ(run.err,
            "mirvex: note: 22 characters without a calculator equivalent were replaced by their "
            "nearest, the first at line 1, column 1\n"
            "mirvex: note: 4 characters have no near form and are written as ?: the first "
            "'\xC6\x92' (U+0192) at line 1, column 3\n");
  EXPECT_EQ(text_of(dir.read("utf8.89t")), " EUR'?\"\xA0???o/ooS'OEZ''\"\"\xB7-- TMs'oezY\r ");
  // -w, which the note names first, gives the same.
  const Outcome direct = run_mirvex({"-ic", "win.txt", "-w", "-t", "-o", "w.89t"}, "", dir.path());
  EXPECT_EQ(direct.status, 0);
  EXPECT_EQ(direct.err, run.err);
  EXPECT_EQ(text_of(dir.read("w.89t")), text_of(dir.read("utf8.89t")));
}

// A text refused under -u only for characters the calculator lacks gets
// the user's own command with -t: it converts. Bytes that are not UTF-8
// are refused by -t too: in a Windows text (no more UTF-8 sequences than
// stray bytes) -w reads them, in UTF-8 with stray bytes nothing does.
TEST(Hints, CharactersTheCalculatorLacksPointToT) {
  const bool cmd = testing_support::testing_windows();
  const std::string snowman = "\xE2\x98\x83";
  const std::string lead = "mirvex: note: -t replaces them by their nearest characters: ";
  const std::string windows =
      "mirvex: note: this text is Windows-1252, which -w reads, and -t replaces what the "
      "calculator lacks by its nearest characters: ";
  struct Case {
    std::string input;
    std::vector<std::string> args;
    std::string text;
    std::string err;
    std::vector<std::string> suggested;
  };
  const Case cases[] = {
      {"notes.txt",
       {"-ic", "-u", "notes.txt"},
       "Hi " + snowman + "\r\n",
       lead + "mirvex -ic -t notes.txt\n",
       {"-ic", "-t", "notes.txt"}},
      {"my notes.txt",
       {"-9", "/u", "-ic", "my notes.txt", "-v", "memo", "-o", "out put.92t"},
       snowman,
       lead + (cmd ? "mirvex -9 /t -ic \"my notes.txt\" -v memo -o \"out put.92t\"\n"
                   : "mirvex -9 /t -ic 'my notes.txt' -v memo -o 'out put.92t'\n"),
       {"-9", "/t", "-ic", "my notes.txt", "-v", "memo", "-o", "out put.92t"}},
      {"notes.txt",
       {"-ic", "notes.txt", "-u"},
       "\xFF" + snowman,
       windows + "mirvex -ic notes.txt -w -t\n",
       {"-ic", "notes.txt", "-w", "-t"}},
      {"notes.txt",
       {"-ic", "notes.txt", "-u"},
       "\x93Hi\x94",
       windows + "mirvex -ic notes.txt -w -t\n",
       {"-ic", "notes.txt", "-w", "-t"}},
      {"notes.txt",
       {"-ic", "notes.txt", "-u"},
       snowman + snowman + "\xFF",
       "mirvex: note: no fix was found that converts this text\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    dir.write(c.input, c.text);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.status, 13);
    EXPECT_EQ(run.err, c.err);
    if (c.suggested.empty()) continue;
    const Outcome again = run_mirvex(c.suggested, "", dir.path());
    EXPECT_EQ(again.status, 0) << again.out;
  }
}

// A command that a note suggests, pasted as it stands into the shell
// people type it in, converts: a POSIX shell, or cmd on Windows, reading
// the line from its input as from the keyboard, with mirvex on its PATH.
TEST(Hints, SuggestedCommandsPasteIntoTheShell) {
  const bool cmd = testing_support::testing_windows();
  const std::filesystem::path program = testing_support::program_path();
  struct Case {
    std::string input;
    std::string text;
    std::vector<std::string> args;
    std::string lead;                // the note, up to the command
    std::vector<std::string> meant;  // the command as arguments, for the native build
    std::string output;
  };
  const std::string snowman = "\xE2\x98\x83";
  const Case cases[] = {
      {"my notes.txt",
       notes,
       {"my notes.txt", "-v", "memo", "-o", "a & b.89t"},
       "mirvex: note: to convert my notes.txt, run: ",
       {"-ic", "my notes.txt", "-v", "memo", "-o", "a & b.89t"},
       "a & b.89t"},
      {"(1) x.txt",
       "Hi " + snowman + "\r\n",
       {"-ic", "(1) x.txt", "-u", "-v", "x"},
       "mirvex: note: -t replaces them by their nearest characters: ",
       {"-ic", "(1) x.txt", "-t", "-v", "x"},
       "x.89t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    TempDir dir;
    dir.write(c.input, c.text);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    ASSERT_TRUE(run.err.starts_with(c.lead)) << run.err;
    const std::string line = run.err.substr(c.lead.size(), run.err.find('\n') - c.lead.size());
    std::string shell;
    if (cmd) {
      dir.write("paste.txt", line + "\r\nexit\r\n");
      std::string folder = "Z:" + program.parent_path().string();
      std::replace(folder.begin(), folder.end(), '/', '\\');
      shell = "WINEPATH='" + folder + "' wine cmd < paste.txt > /dev/null 2>&1";
    } else {
      dir.write("paste.sh", line + "\n");
      shell = "PATH='" + program.parent_path().string() + "':\"$PATH\" bash paste.sh" +
              " < /dev/null > /dev/null 2>&1";
    }
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + shell).c_str()), 0);
    TempDir native;
    native.write(c.input, c.text);
    ASSERT_EQ(testing_support::run_native_mirvex(c.meant, "", native.path()).status, 0);
    EXPECT_EQ(dir.read(c.output), native.read(c.output)) << line;
  }
}

}  // namespace

namespace {

std::string utf16le(std::u16string_view units) {
  std::string out;
  for (const char16_t unit : units) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

}  // namespace

// A zero byte still ends the text, and a note says where and how much of
// the file is left: columns count characters under -u and -w, bytes
// otherwise, as the places of problems do. A text that looks like UTF-16
// without its mark, which keeps its first character only, is told so.
TEST(Hints, AZeroByteEndsTheTextWithANote) {
  const std::string zero(1, '\0');
  const auto at = [](const std::string& place, const std::string& rest) {
    return "mirvex: note: the text stops at a zero byte at " + place + "; " + rest +
           " not converted\n";
  };
  const std::string looks_utf16 =
      "mirvex: note: this text looks like UTF-16 without a byte-order mark: save it as UTF-8, or "
      "as UTF-16 with its mark, and run with -u\n";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    std::string err;
    std::string text;  // the calculator text written
  };
  const Case cases[] = {
      {"bytes",
       "Line one\r\nab cd" + zero + "efgh rest",
       {},
       at("line 2, column 6", "9 bytes after it are"),
       " Line one\r ab cd"},
      {"UTF-8 under -u: characters",
       "caf\xC3\xA9\r\nab \xC3\xA9"
       "d" +
           zero + "xyz",
       {"-u"},
       at("line 2, column 6", "3 bytes after it are"),
       " caf\xE9\r ab \xE9"
       "d"},
      {"and the same bytes without -u",
       "caf\xC3\xA9\r\nab \xC3\xA9"
       "d" +
           zero + "xyz",
       {},
       at("line 2, column 7", "3 bytes after it are") +
           "mirvex: note: this text holds UTF-8 characters, copied byte for byte; -u converts "
           "them\n",
       " caf\xC3\xA9\r ab \xC3\xA9"
       "d"},
      {"Windows-1252",
       "caf\xE9\r\n\xE9" + zero + "ab",
       {"-w"},
       at("line 2, column 2", "2 bytes after it are"),
       " caf\xE9\r \xE9"},
      {"UTF-16 with its mark: the zero is a code unit",
       "\xFF\xFE" + utf16le({u"ab\0cd", 5}),
       {"-u"},
       at("line 1, column 3", "4 bytes after it are"),
       " ab"},
      {"one byte after it",
       "a" + zero + "b",
       {},
       at("line 1, column 2", "1 byte after it is"),
       " a"},
      {"nothing after it: nothing lost, nothing said", "a" + zero, {}, "", " a"},
      {"one zero in a text is no UTF-16",
       "hello" + zero + " world",
       {},
       at("line 1, column 6", "6 bytes after it are"),
       " hello"},
      {"UTF-16LE without its mark", utf16le(u"hello\r\n"), {}, looks_utf16, " h"},
      {"under -u", utf16le(u"hello\r\n"), {"-u"}, looks_utf16, " h"},
      {"under -w", utf16le(u"hello\r\n"), {"-w"}, looks_utf16, " h"},
      {"a UTF-16 mark without -u has its own note",
       "\xFF\xFE" + utf16le(u"hi"),
       {},
       "mirvex: note: this text is UTF-16 (a byte-order mark FF FE starts it): run with -u: "
       "mirvex -ic t.txt -u\n",
       " \xFF\xFEh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const testing_support::Converted run = testing_support::to_calc(c.pc, c.options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, converting("t.txt", "t.89t") + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text_of(run.file), c.text);
  }
}

// A file that is no text (a picture named .txt) converts byte for byte as
// before, up to its first zero; it is told so, and where it stops, and no
// note guesses at its encoding or its line ends. Refused under -u, it is
// told the same.
TEST(Hints, AFileThatIsNoTextIsToldSo) {
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x80\x90\n\r\n", 21);
  const std::string no_text =
      "mirvex: note: this file does not look like a text: its first bytes hold NUL or control "
      "characters\n";
  const std::string stops =
      "mirvex: note: the text stops at a zero byte at line 3, column 1; 12 bytes after it are not "
      "converted\n";
  struct Case {
    const char* why;
    std::string pc;
    std::vector<std::string> options;
    int status;
    std::string err;
    std::string text;  // the calculator text written
  };
  const Case cases[] = {
      {"a picture", png, {}, 0, stops + no_text, " \x89PNG\r \x1A "},
      {"and under -l", png, {"-l"}, 0, stops + no_text, " \x89PNG\r \x1A\r "},
      {"refused under -u", png, {"-u"}, 13, stops + no_text, ""},
      {"an escape in a text of UTF-8 and LF lines",
       "caf\xC3\xA9\n\x1B[1mx\n",
       {},
       0,
       no_text,
       " caf\xC3\xA9 \x1B[1mx "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const testing_support::Converted run = testing_support::to_calc(c.pc, c.options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(text_of(run.file), c.text);
    }
  }
}

// A regular file tells its size, however much of it is read; a pipe read up
// to the bound is not waited for, and says "more than".
TEST(Hints, AZeroByteCountsTheRestOfAFileOrAPipe) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX pipes by name";
  const std::string text = "abc" + std::string(1, '\0');
  struct Case {
    const char* why;
    bool piped;
    std::string pc;
    std::vector<std::string> options;
    std::string rest;
  };
  const Case cases[] = {
      {"a file longer than what is read of it",
       false,
       text + std::string(100000, 'x'),
       {},
       "100000 bytes"},
      {"a pipe that ends within the read", true, text + "xyz", {}, "3 bytes"},
      // 65510 bytes are read, and one more is there.
      {"a pipe that goes on", true, text + std::string(100000, 'x'), {}, "more than 65506 bytes"},
      {"and under -u, whose bound is 262047 bytes",
       true,
       text + std::string(300000, 'x'),
       {"-u"},
       "more than 262043 bytes"},
      {"a pipe that ends right at the bound",
       true,
       text + std::string(varfile::max_input_needed - text.size(), 'x'),
       {},
       "65506 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("t.txt", c.pc);
    std::vector<std::string> args{"-ic", c.piped ? "/dev/stdin" : "t.txt", "-o", "t.89t"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = run_mirvex(args, c.piped ? c.pc : "", dir.path());
    EXPECT_EQ(run.err, "mirvex: note: the text stops at a zero byte at line 1, column 4; " +
                           c.rest + " after it are not converted\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text_of(dir.read("t.89t")), " abc");
  }
}
