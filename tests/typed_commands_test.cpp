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
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"

namespace {

using namespace testing_support::cli;
using testing_support::Outcome;
using testing_support::reached_mirvex;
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
  if (typist.name == "cmd") {
    // A line whose run never reached mirvex (Wine's, as run_mirvex knows)
    // is typed again. What that line did besides stays in the directory for
    // the test.
    const auto typed = [&] {
      return run_command(argv, command + "\r\n", directory, program.setup());
    };
    Outcome got = typed();
    for (int again = 0; again < 2 && !reached_mirvex(got); ++again) {
      std::fprintf(stderr, "type: cmd ended before mirvex started; again\n");
      got = typed();
    }
    return got;
  }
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

// UTF-16 with its mark, as Notepad ("Unicode") and Java write it.
std::string utf16(std::u16string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

// Every command the notes of a run suggest, as printed: after "...: " in
// a note's line. The help is no conversion.
std::vector<std::string> suggested(const std::string& err) {
  std::vector<std::string> commands;
  for (std::size_t line = 0; line < err.size();) {
    const std::size_t end = std::min(err.find('\n', line), err.size());
    const std::string text = err.substr(line, end - line);
    const auto at = text.find(": mirvex ");
    if (text.starts_with("mirvex: note: ") && at != std::string::npos &&
        text.substr(at + 2) != "mirvex --help")
      commands.push_back(text.substr(at + 2));
    line = end + 1;
  }
  return commands;
}

// Texts as students' machines write them, each run with the options a
// person tries first. Every command the notes then suggest, typed as
// printed, converts, and the calculator text it writes, read back with
// -ip -u -l, holds the text's own characters, or their nearest where the
// calculator lacks them.
TEST(TypedCommands, AdvisedCommandsConvertTextsAsTheyAre) {
  struct Text {
    std::string why;
    std::string file;
    std::string bytes;
    std::string characters;  // read back with -ip -u -l; empty: no command converts it
    bool on_windows = true;
  };
  const std::string cafe = "Caf\xC3\xA9";
  const Text texts[] = {
      {"UTF-8 from Linux or macOS", "notes.txt", cafe + " cr\xC3\xA8me\n\xCF\x80 r\xC2\xB2\n",
       cafe + " cr\xC3\xA8me\n\xCF\x80 r\xC2\xB2\n"},
      {"UTF-8 with its mark, from Notepad", "notes.txt",
       "\xEF\xBB\xBFR\xC3\xA9sum\xC3\xA9 \xC2\xBD\r\n", "R\xC3\xA9sum\xC3\xA9 1/2\n"},
      {"UTF-8 with a stray byte", "notes.txt", "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \xFF\r\n", ""},
      {"Windows-1252, short", "memo.txt", "Caf\xE9 cr\xE8me\r\n", cafe + " cr\xC3\xA8me\n"},
      {"Windows-1252, long", "memo.txt", repeated("\x93Hello\x94 \x96 5\x80 \xE9t\xE9\r\n", 40),
       repeated("\"Hello\" - 5EUR \xC3\xA9t\xC3\xA9\n", 40)},
      {"UTF-16, little-endian", "u.txt", utf16(u"Caf\u00e9 \u2264 3\r\n", false),
       cafe + " \xE2\x89\xA4 3\n"},
      {"UTF-16, big-endian, LF", "u.txt", utf16(u"\u00c9a\nb\n", true),
       "\xC3\x89"
       "a\nb\n"},
      {"a name with blanks", "my notes.txt", "Hello\r\n", "Hello\n"},
      {"a name that starts with digits", "2nd law.txt", "F = m a\r\n", "F = m a\n"},
      {"a name beyond ASCII", "caf\xC3\xA9 \xCE\xB4.txt", cafe + "\n", cafe + "\n", false},
  };
  const std::vector<std::vector<std::string>> tried = {{}, {"-u"}, {"-w"}, {"-t"}, {"-l"}};
  const ProgramOnPath program;
  for (const Text& text : texts) {
    if (testing_windows() && !text.on_windows) continue;
    SCOPED_TRACE(text.why);
    std::size_t typed_commands = 0;
    for (const auto& options : tried) {
      std::vector<std::string> args = {"-ic", text.file};
      args.insert(args.end(), options.begin(), options.end());
      SCOPED_TRACE(options.empty() ? "no option" : options.front());
      TempDir asked;
      asked.write(text.file, text.bytes);
      const Outcome run = run_mirvex(args, "", asked.path());
      const std::vector<std::string> commands = suggested(run.err);
      if (text.characters.empty()) {
        EXPECT_EQ(commands, std::vector<std::string>{}) << run.err;
        continue;
      }
      for (const std::string& command : commands) {
        for (const Typist& typist : typists()) {
          SCOPED_TRACE(typist.name + ": " + command);
          TempDir typed;
          typed.write(text.file, text.bytes);
          const Outcome got = type(typist, command, typed.path(), program);
          if (typist.name != "cmd") {
            EXPECT_EQ(got.status, 0) << got.out << got.err;
          }
          std::vector<std::string> made;
          for (const std::string& name : typed.entries())
            if (name != text.file) made.push_back(name);
          ASSERT_EQ(made.size(), 1u) << got.out;
          const Outcome back =
              run_mirvex({"-ip", made.front(), "-u", "-l", "-o", "back.txt"}, "", typed.path());
          ASSERT_EQ(back.status, 0) << back.out;
          EXPECT_EQ(typed.read("back.txt"), text.characters);
          ++typed_commands;
        }
      }
    }
    // A text that some fix converts is offered one on the first tries.
    if (!text.characters.empty()) {
      EXPECT_GT(typed_commands, 0u);
    }
  }
}

}  // namespace
