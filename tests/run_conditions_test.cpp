// Black-box tests of the conditions that cron jobs, service managers, nohup
// and careless scripts create: closed standard descriptors, standard input
// that is the text itself, signals of every kind, a file that appears
// while the run goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"
#include "stalled_input.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support::cli;
using testing_support::ChildSetup;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::RunningProgram;
using testing_support::StalledInput;
using testing_support::TempDir;
using testing_support::temporary_files;

const std::string no_keys_note =
    "mirvex: note: standard input holds the text and there is no terminal: no key can be read\n";

// Leaves the controlling terminal behind, as a service or a cron job has none.
void without_terminal() {
  if (setsid() < 0) _exit(125);
}

// With any of the three standard descriptors closed, a run writes the same
// bytes as a normal run: the input never answers the question, and no
// message lands in the output.
// On Windows the program opens NUL in place of a closed standard handle;
// Wine cannot show it, as it hands a process started with closed Unix
// descriptors handles of its own making, so that case is for native Windows.
TEST(ClosedDescriptors, EveryCombinationGivesTheBytesOfANormalRun) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "under Wine the standard handles of closed descriptors are Wine's own; "
                    "closed handles on native Windows are not reachable from this harness";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    bool existing;  // the output exists: the question reads the end of the input
  };
  const Case cases[] = {
      {"an existing output", {"-ic", "a.txt", "-o", "a.89t"}, true},
      {"a new output", {"-ic", "a.txt", "-o", "a.89t"}, false},
      {"a new output with -d", {"-ic", "a.txt", "-o", "a.89t", "-d"}, false},
  };
  // It would answer the question itself, and its LF line ends bring a note.
  const std::string text = "yes\nsecond\n";
  for (const Case& c : cases) {
    TempDir normal_dir;
    normal_dir.write("a.txt", text);
    if (c.existing) normal_dir.write("a.89t", "OLD\n");
    const Outcome normal = run_mirvex(c.args, "", normal_dir.path(), without_terminal);
    const std::string normal_file = normal_dir.read("a.89t");
    for (int closed = 1; closed < 8; ++closed) {
      SCOPED_TRACE(std::string(c.why) + ", closed:" + ((closed & 1) != 0 ? " stdin" : "") +
                   ((closed & 2) != 0 ? " stdout" : "") + ((closed & 4) != 0 ? " stderr" : ""));
      TempDir dir;
      dir.write("a.txt", text);
      if (c.existing) dir.write("a.89t", "OLD\n");
      const ChildSetup close_them = [closed] {
        without_terminal();
        for (int fd = 0; fd < 3; ++fd)
          if ((closed & (1 << fd)) != 0) close(fd);
      };
      const Outcome run = run_mirvex(c.args, "", dir.path(), close_them);
      EXPECT_EQ(run.status, normal.status);
      EXPECT_EQ(dir.read("a.89t"), normal_file);
      if ((closed & 2) == 0) {
        EXPECT_EQ(run.out, normal.out);
      }
      if ((closed & 4) == 0) {
        EXPECT_EQ(run.err, normal.err);
      }
      EXPECT_EQ(dir.entries(), normal_dir.entries());
    }
  }
}

// When standard input is the input itself, the keys never come from the
// text: without a terminal there are none, so an existing output is kept
// (status 3), the description is empty, and a note says why.
// On Windows the same check compares GetFileInformationByHandle of the
// input and of the standard input handle; under Wine the handle made of a
// Unix descriptor answers no such call, so that case is for native Windows.
TEST(KeysNeverFromTheInput, StandardInputThatIsTheInput) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "POSIX device names; under Wine GetFileInformationByHandle fails on the "
                    "standard input made of a Unix descriptor, so the Windows check needs native "
                    "Windows";
  const std::string text = "yes\r\n";
  TempDir reference;
  reference.write("yy.txt", text);
  ASSERT_EQ(run_mirvex({"-ic", "yy.txt"}, "", reference.path()).status, 0);
  const std::string converted = reference.read("yy.89t");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    bool from_file;  // standard input is the file yy.txt, else a pipe of the text
    bool existing;
    std::string out;
    int status;
  };
  const std::string to_yy = banner + "Converting from stdin to yy.89t\n";
  const Case cases[] = {
      {"/dev/stdin, a pipe",
       {"-ic", "/dev/stdin", "-v", "yy"},
       false,
       true,
       to_yy + question + "n\n" + create_error,
       3},
      {"/dev/fd/0, a pipe",
       {"-ic", "/dev/fd/0", "-v", "yy", "-o", "yy.89t"},
       false,
       true,
       banner + "Converting from 0 to yy.89t\n" + question + "n\n" + create_error,
       3},
      {"the file that standard input reads",
       {"-ic", "yy.txt"},
       true,
       true,
       banner + "Converting from yy.txt to yy.89t\n" + question + "n\n" + create_error,
       3},
      {"a description is empty, and the text stays whole",
       {"-ic", "/dev/stdin", "-v", "yy", "-d"},
       false,
       false,
       banner + "  enter a description: <( 1/40)\b\b\b\b\b\b\b\b\b\n" +
           "Converting from stdin to yy.89t\n" + to_calc_progress,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("yy.txt", text);
    if (c.existing) dir.write("yy.89t", "OLD");
    const fs::path input = dir / "yy.txt";
    const bool from_file = c.from_file;
    const ChildSetup setup = [from_file, input] {
      without_terminal();
      if (!from_file) return;
      const int fd = open(input.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(125);
    };
    const Outcome run = run_mirvex(c.args, c.from_file ? "" : text, dir.path(), setup);
    EXPECT_EQ(run.out, c.out);
    // An existing output is kept, as no key says y; the line after the note says so.
    EXPECT_EQ(run.err,
              no_keys_note + (c.existing ? "mirvex: 'yy.89t' is kept: the answer was not y\n"
                                         : std::string()));
    EXPECT_EQ(run.status, c.status);
    if (c.existing) {
      EXPECT_EQ(dir.read("yy.89t"), "OLD");
    } else {
      const std::string file = dir.read("yy.89t");
      EXPECT_EQ(file.substr(0, 18) + file.substr(58),
                converted.substr(0, 18) + converted.substr(58));
      EXPECT_EQ(file.substr(18, 40), std::string(40, ' '));
    }
  }
}

// No core files in the test's directory.
void without_core() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// Every signal that ends the program removes the temporary file first.
TEST(EverySignal, EndsTheRunWithoutDebris) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX signals";
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,
                              SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};
  signals.push_back(SIGRTMIN);
  signals.push_back(SIGRTMAX);
  for (const int sig : signals) {
    SCOPED_TRACE(sig);
    TempDir dir;
    StalledInput input(dir);
    const auto before = dir.entries();
    RunningProgram run({"-ic", "notes.txt"}, "", dir.path(), without_core);
    ASSERT_TRUE(run.read_until(converting_notes + "  Files opened\n")) << run.out();
    EXPECT_EQ(temporary_files(dir), 1u);
    run.signal(sig);
    EXPECT_EQ(run.wait(), 128 + sig);
    EXPECT_EQ(dir.entries(), before);
  }
}

// A signal ignored when the program starts stays ignored, as nohup relies on.
TEST(EverySignal, IgnoredAtStartStaysIgnored) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX signals";
  TempDir dir;
  StalledInput input(dir);
  const ChildSetup ignoring = [] {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGUSR1, SIG_IGN);
  };
  RunningProgram run({"-ic", "notes.txt"}, "", dir.path(), ignoring);
  ASSERT_TRUE(run.read_until(converting_notes + "  Files opened\n")) << run.out();
  run.signal(SIGHUP);
  run.signal(SIGUSR1);
  input.finish(notes);
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(run.out(), converting_notes + to_calc_progress);
  EXPECT_EQ(dir.read("notes.89t").size(), notes.size() + 95);
}

// A file that appears under the output's name while the run reads its
// input is not replaced: status 3, and a note says what happened, naming
// the file as the other messages do (in ANSI bytes on Windows without -u).
// On Windows too, where a FIFO made here stalls the run as well.
TEST(AppearingFiles, AreNotReplaced) {
  struct Case {
    std::vector<std::string> args;
    std::string output;  // its name on the disk
    std::string shown;   // as messages give it
  };
  const Case cases[] = {
      {{"-ic", "notes.txt"}, "notes.89t", "notes.89t"},
      {{"-ic", "notes.txt", "-o", "new.89t"}, "new.89t", "new.89t"},
      {{"-ic", "notes.txt", "-o", "caf\xC3\xA9.89t"},
       "caf\xC3\xA9.89t",
       testing_support::testing_windows() ? "caf\xE9.89t" : "caf\xC3\xA9.89t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    StalledInput input(dir);
    const fs::path err_path = dir / "err.log";
    const ChildSetup errors_to_log = [err_path] {
      const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(125);
    };
    const std::string converting = banner + "Converting from notes.txt to " + c.shown + "\n";
    RunningProgram run(c.args, "", dir.path(), errors_to_log);
    ASSERT_TRUE(run.read_until(converting + "  Files opened\n")) << run.out();
    dir.write(c.output, "appeared");
    input.finish(notes);
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), converting + to_calc_before_writing + create_error);
    EXPECT_EQ(dir.read(c.output), "appeared");
    EXPECT_EQ(dir.read("err.log"),
              "mirvex: note: '" + c.shown + "' appeared during the run and is kept\n");
    std::vector<std::string> entries{"err.log", c.output, "notes.txt"};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(dir.entries(), entries);
  }
}

// Messages move to standard error only when the output is standard
// output's own file, pipe or socket; a character device that is both (the
// null device, a terminal) carries the messages as ever.
TEST(MessagesStay, WhenOutputAndStandardOutputAreTheSameDevice) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  TempDir dir;
  dir.write("notes.txt", notes);
  const ChildSetup out_to_null = [] {
    const int fd = open("/dev/null", O_WRONLY);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(125);
  };
  for (const std::string path : {"/dev/null", "/dev/stdout"}) {
    SCOPED_TRACE(path);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", path}, "", dir.path(), out_to_null);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// The same socket as standard output carries the data alone; the messages
// go to standard error.
TEST(MessagesMove, WhenOutputIsStandardOutputsSocket) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX sockets";
  TempDir dir;
  dir.write("notes.txt", notes);
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  const std::string variable = dir.read("notes.89t");
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const int program_end = ends[1];
  const ChildSetup out_to_socket = [program_end] {
    if (dup2(program_end, STDOUT_FILENO) < 0) _exit(125);
  };
  const Outcome run =
      run_mirvex({"-ic", "notes.txt", "-o", "/dev/stdout"}, "", dir.path(), out_to_socket);
  close(ends[1]);
  EXPECT_EQ(run.err, banner + "Converting from notes.txt to stdout\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  std::string data;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
    data.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  EXPECT_EQ(data, variable);
}

}  // namespace
