// Black-box tests of file, variable and folder names beyond ASCII. Under
// -u they convert the same way everywhere: the Windows build's files are
// held to the bytes this machine's build writes. Without -u a name is its
// bytes, which on Windows are those of the ANSI code page (1252 under Wine
// here), and a name without an exact form there is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::run_native_mirvex;
using testing_support::TempDir;
using testing_support::testing_windows;
using testing_support::cli::bad_option;
using testing_support::cli::banner;
using testing_support::cli::create_error;
using testing_support::cli::question;
using testing_support::cli::to_calc_progress;
using testing_support::cli::to_pc_progress;

// Names in UTF-8: French, Greek the calculator has, Cyrillic it lacks, and
// a name outside the ANSI code page (ϑ is also missing on the calculator).
const std::string cafe = "caf\xC3\xA9";                                           // café
const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3";                             // αβγ
const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
const std::string theorem = "\xCF\x91\xCE\xB5\xCF\x8E\xCF\x81\xCE\xB7\xCE\xBC\xCE\xB1";  // ϑεώρημα

const std::string text = "Line one\nLine two\n";

std::string field(const std::string& file, std::size_t offset) {
  return file.substr(offset, varfile::name_field_size);
}

std::string padded(std::string name) {
  name.resize(varfile::name_field_size, '\0');
  return name;
}

struct Case {
  std::vector<std::string> args;
  std::string input;   // the file the run reads, written with text
  std::string output;  // the file it writes
};

// Runs the case in a directory of its own; nothing when the file was not written.
std::optional<std::string> converted(const Case& c, bool native, Outcome& outcome) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  if (c.input.ends_with(".txt")) {
    dir.write(c.input, text);
  } else {
    // A variable file to read back: made by this machine's build.
    dir.write("source.txt", text);
    run_native_mirvex({"-ic", "source.txt", "-o", c.input}, "", dir.path());
  }
  outcome = native ? run_native_mirvex(c.args, "", dir.path()) : run_mirvex(c.args, "", dir.path());
  if (!fs::exists(dir / c.output)) return std::nullopt;
  return dir.read(c.output);
}

// Under -u, and wherever the names stored are ASCII, a run gives the same
// file, the same messages and the same status as the build of this machine.
// Notes without the commands they end with: "...: mirvex ..." cut before it.
std::string without_commands(const std::string& err) {
  std::string out;
  for (std::size_t line = 0; line < err.size();) {
    const std::size_t end = std::min(err.find('\n', line), err.size());
    const std::string shown = err.substr(line, end - line);
    out += shown.substr(0, shown.find(": mirvex ")) + "\n";
    line = end + 1;
  }
  return out;
}

TEST(UnicodeNames, ConvertAsOnLinux) {
  const Case cases[] = {
      {{"-ic", "-u", "-l", cafe + ".txt"}, cafe + ".txt", cafe + ".89t"},
      {{"-ic", greek + ".txt", "-u"}, greek + ".txt", greek + ".89t"},
      {{"-ic", greek + ".txt", "-u", "-o", theorem + ".9xt", "-P"},
       greek + ".txt",
       theorem + ".9xt"},
      {{"-ic", "n.txt", "-u", "-v", cafe, "-f", greek}, "n.txt", cafe + ".89t"},
      {{"-ic", "sub/" + cafe + ".txt", "-u", "-9"}, "sub/" + cafe + ".txt", cafe + ".92t"},
      // ASCII names stored: the same with and without -u.
      {{"-ic", cyrillic + ".txt", "-u", "-v", "privet"}, cyrillic + ".txt", "privet.89t"},
      {{"-ic", cyrillic + ".txt", "-v", "privet", "-f", "notes"}, cyrillic + ".txt", "privet.89t"},
      {{"-ic", theorem + ".txt", "-v", "theorem", "-o", theorem + ".89t"},
       theorem + ".txt",
       theorem + ".89t"},
      {{"-ic", theorem + ".txt", "-u", "-v", "theorem", "-o", theorem + ".89t"},
       theorem + ".txt",
       theorem + ".89t"},
      // Back to the PC: the output's name is derived from the input's.
      {{"-ip", cafe + ".89t", "-u"}, cafe + ".89t", cafe + ".txt"},
      {{"-ip", theorem + ".89t", "-u", "-l"}, theorem + ".89t", theorem + ".txt"},
      {{"-ip", cyrillic + ".89t", "-u"}, cyrillic + ".89t", cyrillic + ".txt"},
      {{"-ip", greek + ".89t", "-o", cyrillic + ".txt"}, greek + ".89t", cyrillic + ".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Outcome run;
    Outcome native;
    const auto file = converted(c, false, run);
    const auto reference = converted(c, true, native);
    ASSERT_TRUE(file.has_value()) << run.out;
    EXPECT_EQ(run.status, 0);
    // Without -u, Windows shows the names in ANSI bytes; the commands the
    // notes end with are quoted for each platform's shell.
    if (std::find(c.args.begin(), c.args.end(), "-u") != c.args.end()) {
      EXPECT_EQ(run.out, native.out);
      EXPECT_EQ(without_commands(run.err), without_commands(native.err));
    }
    EXPECT_EQ(file, reference);
  }
}

// The cases with names written out: café is E9 on the calculator.
TEST(UnicodeNames, StoredNames) {
  TempDir dir;
  dir.write(cafe + ".txt", text);
  const Outcome run = run_mirvex({"-ic", "-u", "-l", cafe + ".txt", "-f", cafe}, "", dir.path());
  EXPECT_EQ(run.out,
            banner + "Converting from " + cafe + ".txt to " + cafe + ".89t\n" + to_calc_progress);
  const std::string file = dir.read(cafe + ".89t");
  EXPECT_EQ(field(file, varfile::varname_offset), padded("caf\xE9"));
  EXPECT_EQ(field(file, varfile::folder_offset), padded("caf\xE9"));
}

// Names the calculator lacks are refused under -u on every platform.
TEST(UnicodeNames, RefusedUnderUtf8) {
  const std::vector<std::string> refused[] = {
      {"-ic", cyrillic + ".txt", "-u"},
      {"-ic", theorem + ".txt", "-u"},
      {"-ic", "n.txt", "-u", "-v", theorem},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args.back());
    TempDir dir;
    dir.write("n.txt", text);
    dir.write(cyrillic + ".txt", text);
    dir.write(theorem + ".txt", text);
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, banner + "  Bad variable name\n");
    EXPECT_EQ(run.status, 9);
    EXPECT_EQ(dir.entries().size(), 3u);
  }
}

// Without -u on Windows, a name is its ANSI bytes: what has no exact form
// there is refused, not stored as look-alikes; the 78-character limit and
// the names echoed count and show those bytes.
TEST(UnicodeNames, AnsiBytesWithoutUtf8OnWindows) {
  if (!testing_windows()) GTEST_SKIP() << "a name is its bytes on POSIX";
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
    int status;
  };
  const Refusal refusals[] = {
      {{"-ic", theorem + ".txt"}, "  Bad variable name\n", 9},
      {{"-ic", cyrillic + ".txt"}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-v", theorem}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-v", greek}, "  Bad variable name\n", 9},
      {{"-ic", "n.txt", "-f", cyrillic}, "  Bad folder name\n", 10},
      // Echoed in ANSI bytes, ? where there are none.
      {{"-ic", "n.txt", "-\xC3\xBC"}, bad_option("-\xFC"), 5},
      {{"-ic", "n.txt", "-" + greek}, bad_option("-???"), 5},
      // Under -u in UTF-8.
      {{"-ic", "n.txt", "-u", "-" + greek}, bad_option("-" + greek), 5},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    dir.write("n.txt", text);
    dir.write(cyrillic + ".txt", text);
    dir.write(theorem + ".txt", text);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.out, banner + c.message);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.entries().size(), 3u);
  }

  // Why a name is refused: one without an ANSI form that -u stores says so;
  // one that -u cannot store either says why -u refuses it. The command
  // that -u stores it with holds what the ANSI code page lacks, which these
  // lines show as ?: typed so, it would give another name, and it is not
  // given.
  const auto unprinted = [](const std::string& argument) {
    return "mirvex: note: the argument '" + argument +
           "' cannot be printed here, where the ANSI code page shows a character it lacks as ?: "
           "no command is suggested\n";
  };
  const struct {
    std::vector<std::string> args;
    std::string err;
  } reasons[] = {
      {{"-ic", "n.txt", "-v", greek},
       "mirvex: the variable name '??\?' has no form in the ANSI code page; -u stores it\n" +
           unprinted("??\?")},
      {{"-ic", "n.txt", "-f", greek},
       "mirvex: the folder name '??\?' has no form in the ANSI code page; -u stores it\n" +
           unprinted("??\?")},
      // The letters -u keeps of it, with -u.
      {{"-ic", "n.txt", "-v", theorem},
       "mirvex: the variable name '??????\?' holds a character the calculator lacks\n" +
           unprinted("??\?")},
      {{"-ic", "n.txt", "-v", "caf\xC3\xA9" + greek},
       "mirvex: the variable name 'caf\xE9??\?' has no form in the ANSI code page; -u stores it\n" +
           unprinted("caf\xE9??\?")},
  };
  for (const auto& c : reasons) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    dir.write("n.txt", text);
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.args[2] == "-f" ? 10 : 9);
    std::vector<std::string> with_u = c.args;
    with_u.emplace_back("-u");
    const bool stored = c.args[3] != theorem;
    EXPECT_EQ(run_mirvex(with_u, "", dir.path()).status, stored ? 0 : 9);
  }

  // The file names are opened whatever they hold; the line shows their ANSI bytes.
  TempDir dir;
  dir.write(theorem + ".txt", text);
  Outcome run =
      run_mirvex({"-ic", theorem + ".txt", "-v", "t", "-o", cafe + ".89t"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from ???????.txt to caf\xE9.89t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  run = run_mirvex({"-ip", cafe + ".89t"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from caf\xE9.89t to caf\xE9.txt\n" + to_pc_progress);
  EXPECT_EQ(dir.read(cafe + ".txt"), "Line one Line two ");
  const std::string stored = dir.read(cafe + ".89t");
  EXPECT_EQ(field(stored, varfile::varname_offset), padded("t"));
  // Derived from a name outside the code page, the output keeps its spelling.
  dir.write(theorem + ".89t", stored);
  fs::remove(dir / (theorem + ".txt"));
  run = run_mirvex({"-ip", theorem + ".89t"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from ???????.89t to ???????.txt\n" + to_pc_progress);
  EXPECT_TRUE(fs::exists(dir / (theorem + ".txt")));
  // A name passed over is noted in ANSI bytes.
  dir.write(cafe + ".txt", text);
  run = run_mirvex({"-ic", cafe + ".txt", "-v", "t", "-o", "t.89t", cafe}, "", dir.path());
  EXPECT_TRUE(run.err.starts_with("mirvex: note: passed over, one file a run: 'caf\xE9'\n"))
      << run.err;

  // Every line on standard error is ANSI bytes without -u and UTF-8 with
  // it, never a mix of the two.
  dir.write(cafe + " " + greek + ".txt", text);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } redirected[] = {
      // A command that holds what they show as ? is not given.
      {{cafe + " " + greek + ".txt", "-v", "t"},
       "mirvex: note: the argument 'caf\xE9 ???.txt' cannot be printed here, where the ANSI code "
       "page shows a character it lacks as ?: no command is suggested\n"},
      {{cafe + " " + greek + ".txt", "-v", "t", "-u"},
       "mirvex: note: to convert " + cafe + " " + greek + ".txt, run: mirvex -ic \"" + cafe + " " +
           greek + ".txt\" -v t -u -l\n"},
      {{"-ic", "nothere-" + cafe + greek + ".txt"},
       "mirvex: cannot read 'nothere-caf\xE9???.txt': No such file or directory\n"},
      {{"-ic", cafe + ".txt", "-v", "1" + cafe, "-o", "x.89t", "-l"},
       "mirvex: note: the calculator may refuse the variable name '1caf\xE9': it takes letters, "
       "digits and _, and no digit first; stored as given; with one it takes: mirvex -ic "
       "\"caf\xE9.txt\" -v \"n1caf\xE9\" -o x.89t -l\n"},
  };
  for (const auto& c : redirected) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(run_mirvex(c.args, "", dir.path()).err, c.err);
  }

  // The limit counts ANSI bytes without -u and characters with it, never
  // UTF-8 bytes: 74 é and .txt (152 UTF-8 bytes) fit it, 75 do not.
  std::string fits;
  for (int i = 0; i < 74; ++i) fits += "\xC3\xA9";
  const std::string over = "\xC3\xA9" + fits + ".txt";
  fits += ".txt";
  dir.write(fits, text);
  dir.write(over, text);
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "-u" : "ANSI");
    std::vector<std::string> args{"-ic", fits, "-v", "long"};
    if (utf8) args.emplace_back("-u");
    run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::remove(dir / "long.89t"));
    args[1] = over;
    run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, banner + "  file spec must be 78 characters or less\n");
    EXPECT_EQ(run.status, 8);
  }
}

// DOS paths hold such names as any others: '\\' separates directories, a
// drive letter starts an absolute path (Wine shows the Unix root as Z:).
TEST(UnicodeNames, DosPathsOnWindows) {
  if (!testing_windows()) GTEST_SKIP() << "DOS paths are native on Windows";
  TempDir dir;
  fs::create_directory(dir / greek);
  dir.write(greek + "/" + cafe + ".txt", text);
  Outcome run = run_mirvex({"-ic", greek + "\\" + cafe + ".txt", "-u"}, "", dir.path());
  EXPECT_EQ(run.out,
            banner + "Converting from " + cafe + ".txt to " + cafe + ".89t\n" + to_calc_progress);
  EXPECT_TRUE(fs::exists(dir / (cafe + ".89t")));
  std::string absolute = "Z:" + (dir / greek).string();
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  run = run_mirvex(
      {"-ic", absolute + "\\" + cafe + ".txt", "-v", "t", "-o", absolute + "\\" + theorem + ".89t"},
      "", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(field(dir.read(greek + "/" + theorem + ".89t"), varfile::varname_offset), padded("t"));
}

// An existing file of such a name is replaced when the question is
// answered, and a read-only one is refused and left as it was.
TEST(UnicodeNames, ReplacingAndReadOnly) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "-u" : "no -u");
    TempDir dir;
    dir.write(cafe + ".txt", text);
    dir.write(theorem + ".89t", "old");
    std::vector<std::string> args{"-ic", cafe + ".txt", "-v", "x", "-o", theorem + ".89t"};
    if (utf8) args.emplace_back("-u");
    // Shown in 13 characters under -u; without it in 13 bytes: ANSI ones
    // on Windows, those of UTF-8 elsewhere.
    const std::string shown = utf8                ? theorem + ".89t"
                              : testing_windows() ? "???????.89t"
                                                  : (theorem + ".89t").substr(0, 13);
    const std::string cafe_shown = utf8 || !testing_windows() ? cafe : "caf\xE9";
    const std::string converting =
        banner + "Converting from " + cafe_shown + ".txt to " + shown + "\n";
    Outcome run = run_mirvex(args, "y", dir.path());
    EXPECT_EQ(run.out, converting + question + "y\n" + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    const std::string replaced = dir.read(theorem + ".89t");
    EXPECT_EQ(field(replaced, varfile::varname_offset), padded("x"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{cafe + ".txt", theorem + ".89t"}));

    dir.write(theorem + ".89t", "old");
    fs::permissions(dir / (theorem + ".89t"), fs::perms::owner_read | fs::perms::group_read);
    run = run_mirvex(args, "y", dir.path());
    if (testing_windows()) {
      // The read-only attribute refuses even root, as Windows does: at
      // once, without the question.
      EXPECT_EQ(run.out, converting + create_error);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(dir.read(theorem + ".89t"), "old");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{cafe + ".txt", theorem + ".89t"}));
  }
}

}  // namespace
