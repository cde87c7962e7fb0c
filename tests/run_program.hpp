// Runs the built mirvex as a user would: exact arguments, standard input
// and working directory; collects standard output, standard error and the
// exit status.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// How long a test waits for a run to show what it waits for, or to end: a
// guard against a run that hangs, long enough for the busiest machine and
// Wine, never a bound on speed.
inline constexpr std::chrono::seconds hang_guard{120};

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // everything written on standard output
  std::string err;  // everything written on standard error
};

// Runs in the child just before the program starts, to set what a test
// needs: a limit, the umask, the user, other descriptors.
using ChildSetup = std::function<void()>;

// The program under test: $MIRVEX_BINARY when set, else the one just built.
std::string program_path();

// Runs the program under test, or the copy of it named by binary.
// $MIRVEX_RUNNER, when set, names a program to run it with (wine).
Outcome run_mirvex(const std::vector<std::string>& args, std::string_view input,
                   const std::filesystem::path& directory, const ChildSetup& setup = {},
                   const std::string& binary = {});

// Runs any program (argv[0], found on PATH) as run_mirvex runs mirvex: a
// shell that a test types a command into, say.
Outcome run_command(const std::vector<std::string>& argv, std::string_view input,
                    const std::filesystem::path& directory, const ChildSetup& setup = {});

// Whether mirvex started in a run: it prints its banner first on every run,
// on one of the two streams. Under Wine a run now and then ends before
// mirvex.exe starts, and such a run did nothing.
bool reached_mirvex(const Outcome& outcome);

// Runs the build of this machine, whatever $MIRVEX_BINARY and $MIRVEX_RUNNER
// name: the reference that the Windows build's files are held to.
Outcome run_native_mirvex(const std::vector<std::string>& args, std::string_view input,
                          const std::filesystem::path& directory);

// The command that runs the program under test with these arguments: the
// runner (wine) when there is one, the program, the arguments.
std::vector<std::string> program_command(const std::vector<std::string>& args);

// A run that the test watches while it goes on: standard output is read as
// it comes, and the test may signal the program.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& args, std::string_view input,
                 const std::filesystem::path& directory, const ChildSetup& setup = {},
                 const std::string& binary = {});
  ~RunningProgram();  // a run still going is killed
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads standard output until it ends with marker; false when it ends
  // without it, or after the hang guard.
  bool read_until(std::string_view marker);
  void signal(int sig);
  // Waits for the end (the hang guard at most, then kills): the exit status,
  // or 128 + the signal that ended it. The rest of the output is read.
  int wait();
  [[nodiscard]] const std::string& out() const { return out_; }
  // After wait: the signal that ended the program, 0 when it exited (an
  // exit(130) is not a SIGINT, though both are 130 to a shell).
  [[nodiscard]] int ending_signal() const { return ending_signal_; }

 private:
  bool read_some(int wait_ms);
  pid_t pid_ = -1;
  int from_child_ = -1;
  std::string out_;
  bool out_ended_ = false;
  int ending_signal_ = 0;
};

// True when the program under test is the Windows build ($MIRVEX_PLATFORM
// is windows), which runs under Wine and sees DOS paths.
bool testing_windows();

// A fresh directory, removed with everything in it when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void write(std::string_view name, std::string_view content) const;
  [[nodiscard]] std::string read(std::string_view name) const;
  // Every entry's name, sorted: shows what a run left behind.
  [[nodiscard]] std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

// What stat tells of the file a path leads to, through links; lstat_of
// tells of the entry itself, a link as a link. Both throw when there is none.
struct stat stat_of(const std::filesystem::path& path);
struct stat lstat_of(const std::filesystem::path& path);

// A run of -ic on one text: t.txt in a fresh directory, the options after
// "-ic t.txt".
struct Converted : Outcome {
  std::string file;                  // t.89t, when the run succeeded
  std::vector<std::string> entries;  // what the directory holds after the run
};
Converted to_calc(std::string_view text, const std::vector<std::string>& options);

}  // namespace testing_support
