// Black-box tests of the commands that the notes suggest: each is typed as
// printed into the shells people type into (sh, bash and zsh; cmd, under
// Wine, for the Windows build), each time in a directory of its own, and
// must do exactly what the arguments it stands for do when run directly,
// and nothing else. A command that cannot be typed safely is not printed,
// and the note names the argument instead.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"

namespace {

using namespace testing_support::cli;
using testing_support::Outcome;
using testing_support::run_command;
using testing_support::run_mirvex;
using testing_support::TempDir;
using testing_support::testing_windows;

// A path as a Windows program under Wine names it: on drive Z:.
std::string dos_path(const std::filesystem::path& path) {
  std::string dos = "Z:" + path.string();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// A directory that holds the program under test by the name people type:
// mirvex, or mirvex.exe for the Windows build.
class ProgramOnPath {
 public:
  ProgramOnPath() {
    std::filesystem::create_symlink(testing_support::program_path(),
                                    bin_ / (testing_windows() ? "mirvex.exe" : "mirvex"));
  }
  // Puts the directory first on the search path, in the child about to start.
  [[nodiscard]] testing_support::ChildSetup setup() const {
    const std::filesystem::path bin = bin_.path();
    return [bin] {
      const char* path = std::getenv("PATH");
      setenv("PATH", (bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
      setenv("WINEPATH", dos_path(bin).c_str(), 1);
      // What cmd would put in place of %MIRVEXPROBE%.
      setenv("MIRVEXPROBE", "other", 1);
    };
  }

 private:
  TempDir bin_;
};

// A shell that a command is typed into.
struct Typist {
  std::string name;
  std::vector<std::string> argv;  // the command goes after these (sh -c)
};

// The shells of this machine that the commands are typed into: cmd under
// Wine for the Windows build, else sh, bash and zsh, zsh also with the
// extendedglob that many turn on (scripts/setup installs it).
std::vector<Typist> typists() {
  if (testing_windows()) return {{"cmd", {std::getenv("MIRVEX_RUNNER"), "cmd"}}};
  std::vector<Typist> shells = {{"sh", {"sh", "-c"}}, {"bash", {"bash", "-c"}}};
  if (access("/usr/bin/zsh", X_OK) == 0 || access("/bin/zsh", X_OK) == 0) {
    shells.push_back({"zsh", {"zsh", "-c"}});
    shells.push_back({"zsh -o extendedglob", {"zsh", "-o", "extendedglob", "-c"}});
  }
  return shells;
}

// Types the command into the shell, in directory. cmd reads it as a line
// typed at its prompt, from its standard input (Wine would quote it again
// on the way to cmd /c); it ends there.
Outcome type(const Typist& typist, const std::string& command,
             const std::filesystem::path& directory, const ProgramOnPath& program) {
  std::vector<std::string> argv = typist.argv;
  if (typist.name == "cmd") return run_command(argv, command + "\r\n", directory, program.setup());
  argv.push_back(command);
  return run_command(argv, "", directory, program.setup());
}

// Every entry a run leaves in a directory, with its bytes (a directory's
// are "/").
std::map<std::string, std::string> contents(const TempDir& dir) {
  std::map<std::string, std::string> found;
  for (const std::string& name : dir.entries())
    found[name] = std::filesystem::is_directory(dir / name) ? "/" : dir.read(name);
  return found;
}

// What a suggested command is typed for: the files it is run among, the
// command line whose note suggests it, and what it stands for.
struct Case {
  std::string why;
  std::vector<std::string> files;  // made in every directory, each holding text
  std::vector<std::string> given;  // the command line whose note suggests a command
  std::vector<std::string> meant;  // the arguments the suggested command stands for
  // For the Windows build: the note in place of the command, where cmd or
  // PowerShell cannot take it; empty where the command is typed.
  std::string windows_note = {};
  bool on_windows = true;  // the names can be made there
  std::string text = notes;
  int status = 7;  // of the command line given
};

// A file given without -ic, among others that a glob or an expansion
// would reach instead: the note suggests -ic.
Case file_alone(std::string why, const std::string& file, bool on_windows = true,
                std::string windows_note = {}) {
  return {std::move(why),
          {file, "a.txt", "ab.txt", "other.txt"},
          {file},
          {"-ic", file},
          std::move(windows_note),
          on_windows};
}

// The note in place of a command that cmd or PowerShell cannot take.
std::string untypable(const std::string& arg, const std::string& why) {
  return "the argument '" + arg + "' cannot be typed safely into " + why +
         ": no command is suggested";
}
const std::string cmd_percent = "cmd, which expands %NAME% even inside quotes";
const std::string cmd_quote = "cmd, where its \" ends the quotes";
const std::string powershell_dollar = "PowerShell, which expands $ and ` even inside quotes";

TEST(TypedCommands, RunExactlyWhatTheyStandForInEveryShell) {
  const std::string pwned = "x\"&mkdir pwned&\".89t";
  const std::string curly = "\xE2\x80\x9Cq\xE2\x80\x9D.txt";  // “q”.txt
  const std::string cafe = "caf\xC3\xA9 \xCE\xB5\xCE\xBB.txt";
  const Case cases[] = {
      // A text refused for characters the calculator lacks: the command
      // with -t.
      {"the command with -t",
       {"it's (1).txt"},
       {"-ic", "it's (1).txt", "-u"},
       {"-ic", "it's (1).txt", "-t"},
       "",
       true,
       "\xE2\x80\x9Chi\xE2\x80\x9D\r\n",
       13},
      // Each character that some shell reads otherwise, alone in a name.
      file_alone("a blank", "my notes.txt"),
      file_alone("a quote", "it's.txt"),
      file_alone("a double quote", "say \"hi\".txt", false),
      file_alone("a backslash", "a\\b.txt", false),
      file_alone("an ampersand", "a&b.txt"),
      file_alone("a semicolon", "a;b.txt"),
      file_alone("a pipe", "a|b.txt", false),
      file_alone("a redirection", "a>b.txt", false),
      file_alone("parentheses", "x(1).txt"),
      file_alone("cmd's escape", "a^b.txt"),
      file_alone("a lone %", "50%.txt"),
      file_alone("PowerShell's comma and at", "a,b@c.txt"),
      file_alone("a comment", "#x.txt"),
      file_alone("a tilde", "~"),
      file_alone("a variable", "$HOME.txt", true, untypable("$HOME.txt", powershell_dollar)),
      file_alone("a command substitution", "`pwd`.txt", true,
                 untypable("`pwd`.txt", powershell_dollar)),
      file_alone("a star", "a*.txt", false),
      file_alone("a question mark", "a?.txt", false),
      file_alone("brackets", "[ab].txt"),
      file_alone("braces", "{a,b}.txt"),
      file_alone("an exclamation mark", "wow!.txt"),
      file_alone("zsh's =command", "=ls.txt"),
      file_alone("zsh's extendedglob", "^a.txt"),
      // cmd expands %MIRVEXPROBE% to other.
      file_alone("cmd's %NAME%", "%MIRVEXPROBE%.txt", true,
                 untypable("%MIRVEXPROBE%.txt", cmd_percent)),
      {"letters beyond ASCII", {cafe}, {cafe, "-u"}, {"-ic", cafe, "-u"}, "", false},
      {"two lone % that make one %NAME%",
       {"50%.txt"},
       {"50%.txt", "-o", "60%.89t"},
       {"-ic", "50%.txt", "-o", "60%.89t"},
       untypable("60%.89t", cmd_percent)},
      {"a double quote, and what cmd would run after it",
       {"notes.txt"},
       {"notes.txt", "-o", pwned},
       {"-ic", "notes.txt", "-o", pwned},
       untypable(pwned, cmd_quote)},
      {"PowerShell's curly quotes",
       {curly},
       {curly, "-u", "-v", "q"},
       {"-ic", curly, "-u", "-v", "q"},
       untypable(curly, "PowerShell, which takes a curly quote for \"")},
  };
  const ProgramOnPath program;
  for (const Case& c : cases) {
    if (testing_windows() && !c.on_windows) continue;
    SCOPED_TRACE(c.why);
    const auto made = [&c](const TempDir& dir) {
      for (const std::string& file : c.files) dir.write(file, c.text);
    };
    TempDir asked;
    made(asked);
    const Outcome run = run_mirvex(c.given, "", asked.path());
    EXPECT_EQ(run.status, c.status);
    const bool refused = testing_windows() && !c.windows_note.empty();
    if (refused) {
      EXPECT_EQ(run.err, "mirvex: note: " + c.windows_note + "\n");
    }
    // Whatever command is printed is typed.
    const auto at = run.err.find(": mirvex ");
    if (at == std::string::npos) {
      EXPECT_TRUE(refused) << run.err;
      continue;
    }
    const std::string command = run.err.substr(at + 2, run.err.find('\n', at) - at - 2);
    TempDir direct;
    made(direct);
    const Outcome expected = run_mirvex(c.meant, "", direct.path());
    // On Windows a name with '"' is no file's: the run fails, and so must
    // a typed command, making nothing.
    if (!refused) {
      ASSERT_EQ(expected.status, 0) << expected.err;
    }
    for (const Typist& typist : typists()) {
      SCOPED_TRACE(typist.name + ": " + command);
      TempDir typed;
      made(typed);
      const Outcome got = type(typist, command, typed.path(), program);
      // The same files, the same bytes, and nothing else (no pwned).
      EXPECT_EQ(contents(typed), contents(direct));
      if (typist.name == "cmd") {
        // cmd's prompt stands around what mirvex printed.
        EXPECT_NE(got.out.find(expected.out), std::string::npos) << got.out;
      } else {
        EXPECT_EQ(got.out, expected.out);
        EXPECT_EQ(got.err, expected.err);
        EXPECT_EQ(got.status, expected.status);
      }
    }
  }
}

}  // namespace
