// Black-box tests of what stays true of a file whatever happens around a
// run: the rights a replaced file keeps (set-user-ID, set-group-ID, file
// capabilities), another program's file moved over the output, a directory
// moved or swapped under it, append-only directories and bind mounts, and
// the reasons given when the copy aside or the putting back fails. Most
// need root; each says why it skips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "ordinary_user.hpp"
#include "run_program.hpp"
#include "stalled_input.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support::cli;
using testing_support::ChildSetup;
using testing_support::lstat_of;
using testing_support::OrdinaryUser;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::RunningProgram;
using testing_support::StalledInput;
using testing_support::TempDir;
using testing_support::temporary_files;

mode_t mode_of(const fs::path& path) { return lstat_of(path).st_mode & 07777; }

// cap_net_raw+ep in the form the system stores it (revision 2).
const std::string net_raw_capability(
    "\x01\x00\x00\x02\x00\x20\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00",
    20);

std::string capability_of(const fs::path& path) {
  char value[64];
  const ssize_t size = getxattr(path.c_str(), "security.capability", value, sizeof value);
  return size > 0 ? std::string(value, static_cast<std::size_t>(size)) : std::string();
}

// Gives the file cap_net_raw+ep; false when the system does not let root.
bool set_capability(const fs::path& path) {
  return setxattr(path.c_str(), "security.capability", net_raw_capability.data(),
                  net_raw_capability.size(), 0) == 0;
}

// Runs with standard error in a file of the test's, for a run it watches.
ChildSetup errors_to(const fs::path& log, const ChildSetup& then = {}) {
  return [log, then] {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(125);
    if (then) then();
  };
}

// The temporary files a run has in a directory (none when it is not there).
std::size_t temporaries_in(const fs::path& directory) {
  std::size_t count = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(directory, ignored))
    count += entry.path().filename().string().starts_with(".mirvex-") ? 1 : 0;
  return count;
}

// For a build with sanitizers: the leak checker cannot work under strace.
const std::string no_leak_check = "ASAN_OPTIONS=detect_leaks=0";

// strace, for the tests that make the system fail on purpose; empty when
// there is none.
std::string strace_path() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (access(path, X_OK) == 0) return path;
  return {};
}

std::string why_not_root() {
  if (testing_support::testing_windows()) return "POSIX rights";
  if (geteuid() != 0) return "needs root";
  return {};
}

// The special bits survive a replacement by their ordinary owner, on the
// rename way (a directory the owner may write) and on the in-place way (one
// the owner may not), though the system clears them when the data is
// written.
TEST(KeptOnReplacement, SpecialBitsForTheirOrdinaryOwner) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  for (const bool directory_writable : {true, false}) {
    for (const mode_t mode : {mode_t{04755}, mode_t{02755}, mode_t{06755}, mode_t{01755}}) {
      SCOPED_TRACE(std::to_string(mode) + (directory_writable ? " renamed" : " in place"));
      TempDir dir;
      fs::permissions(dir.path(), static_cast<fs::perms>(0755));
      dir.write("notes.txt", notes);
      dir.write("notes.89t", "old");
      user->give(dir / "notes.89t");
      if (directory_writable) user->give(dir.path());
      ASSERT_EQ(chmod((dir / "notes.89t").c_str(), mode), 0);
      const ino_t inode = lstat_of(dir / "notes.89t").st_ino;
      const Outcome run =
          run_mirvex({"-ic", "notes.txt"}, "y", dir.path(), user->become(), user->program);
      EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(dir.read("notes.89t"), variable);
      EXPECT_EQ(mode_of(dir / "notes.89t"), mode);
      EXPECT_EQ(lstat_of(dir / "notes.89t").st_ino != inode, directory_writable);
      EXPECT_EQ(temporary_files(dir), 0u);
    }
  }
}

// A file capability survives a replacement by root; an ordinary owner, who
// may not set one, gets the file all the same, and a note names the loss.
TEST(KeptOnReplacement, FileCapabilities) {
  if (const std::string why = why_not_root(); !why.empty()) GTEST_SKIP() << why;
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  for (const bool as_root : {true, false}) {
    SCOPED_TRACE(as_root ? "root" : "the file's ordinary owner");
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    if (!as_root) {
      user->give(dir.path());
      user->give(dir / "notes.89t");
    }
    ASSERT_EQ(chmod((dir / "notes.89t").c_str(), 0755), 0);
    if (!set_capability(dir / "notes.89t"))
      GTEST_SKIP() << "this system does not let root set file capabilities here";
    const Outcome run =
        as_root ? run_mirvex({"-ic", "notes.txt"}, "y", dir.path())
                : run_mirvex({"-ic", "notes.txt"}, "y", dir.path(), user->become(), user->program);
    EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("notes.89t"), variable);
    EXPECT_EQ(mode_of(dir / "notes.89t"), 0755);
    if (as_root) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(capability_of(dir / "notes.89t"), net_raw_capability);
    } else {
      EXPECT_EQ(run.err,
                "mirvex: note: 'notes.89t' is written without its file capabilities: Operation "
                "not permitted\n");
      EXPECT_EQ(capability_of(dir / "notes.89t"), "");
    }
  }
}

// The check after fchmod: in a set-group-ID directory of a group the user
// is not in, the system takes the file's set-group-ID bit away without a
// word. That file is written in place (and the note says the bit is lost);
// a hard-linked one, which cannot be, is refused with a reason of its own,
// never split with status 0.
TEST(KeptOnReplacement, ABitTheSystemDropsIsNoRightKept) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "hard-linked" : "one name");
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    fs::create_directory(dir / "shared");
    dir.write("notes.txt", notes);
    dir.write("shared/t.89t", "old");
    // The directory and the file are the user's, their group root's.
    ASSERT_EQ(chown((dir / "shared").c_str(), user->uid, 0), 0);
    ASSERT_EQ(chmod((dir / "shared").c_str(), 02775), 0);
    ASSERT_EQ(chown((dir / "shared/t.89t").c_str(), user->uid, 0), 0);
    ASSERT_EQ(chmod((dir / "shared/t.89t").c_str(), 02755), 0);
    if (linked) fs::create_hard_link(dir / "shared/t.89t", dir / "shared/other.89t");
    const ino_t inode = lstat_of(dir / "shared/t.89t").st_ino;
    const Outcome run = run_mirvex({"-ic", "../notes.txt", "-o", "t.89t"}, "y", dir / "shared",
                                   user->become(), user->program);
    const std::string head = banner + "Converting from notes.txt to t.89t\n" + question + "y\n";
    EXPECT_EQ(lstat_of(dir / "shared/t.89t").st_ino, inode);
    EXPECT_EQ(temporary_files(dir), 0u);
    if (linked) {
      EXPECT_EQ(run.out, head + create_error);
      EXPECT_EQ(run.err, "mirvex: cannot replace 't.89t': Operation not permitted\n");
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(dir.read("shared/t.89t"), "old");
      EXPECT_EQ(dir.read("shared/other.89t"), "old");
    } else {
      EXPECT_EQ(run.out, head + to_calc_progress);
      EXPECT_EQ(run.err,
                "mirvex: note: 't.89t' is written without its set-user-ID, set-group-ID or "
                "sticky bit: Operation not permitted\n");
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(dir.read("shared/t.89t"), variable);
    }
  }
}

// Another program moves its own file over the output while the run reads
// its input: that file is kept, with its mode, on the rename way (a
// directory the user may write), there too where the file system refuses
// the exchange (the name is looked at before a plain rename), and on the
// in-place way (a directory they may not write); status 3 and a note.
TEST(ReplacedDuringTheRun, TheOtherProgramsFileIsKept) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  const std::string strace = strace_path();
  enum class Way { exchanged, renamed, in_place };
  for (const Way way : {Way::exchanged, Way::renamed, Way::in_place}) {
    const bool directory_writable = way != Way::in_place;
    SCOPED_TRACE(way == Way::exchanged ? "exchanged"
                 : way == Way::renamed ? "renamed without the exchange"
                                       : "in place");
    if (way == Way::renamed && strace.empty()) continue;  // strace refuses the exchange
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    StalledInput input(dir);
    user->give(dir / "notes.txt");
    dir.write("out.txt", "old");
    user->give(dir / "out.txt");
    ASSERT_EQ(chmod((dir / "out.txt").c_str(), 0644), 0);
    if (directory_writable) user->give(dir.path());
    const fs::path log = dir / "err.log";
    std::vector<std::string> args = {"-ip", "notes.txt", "-o", "out.txt"};
    if (way == Way::renamed)
      args.insert(args.begin(), {"-f", "-qq", "-E", no_leak_check, "-o", "/dev/null", "-e",
                                 "inject=renameat2:error=EINVAL", user->program});
    RunningProgram run(args, "y", dir.path(), errors_to(log, user->become()),
                       way == Way::renamed ? strace : user->program);
    const std::string head =
        banner + "Converting from notes.txt to out.txt\n" + question + "y\n" + to_pc_before_writing;
    ASSERT_TRUE(run.read_until(head)) << run.out();
    dir.write("theirs.txt", "theirs");
    ASSERT_EQ(chmod((dir / "theirs.txt").c_str(), 0600), 0);
    fs::rename(dir / "theirs.txt", dir / "out.txt");
    input.finish(variable);
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), head + create_error);
    EXPECT_EQ(dir.read("out.txt"), "theirs");
    EXPECT_EQ(mode_of(dir / "out.txt"), 0600);
    EXPECT_EQ(dir.read("err.log"), "mirvex: note: 'out.txt' appeared during the run and is kept\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"err.log", "notes.txt", "out.txt"}));
  }
}

// The directory of the output moves during the run, or a link in its path
// is turned to another directory: the temporary file goes with the
// directory it was made in, and is renamed there; nothing is left behind.
TEST(MovingDirectories, LeaveNoTemporaryFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX renames";
  const std::string variable = notes_variable();
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link turned elsewhere" : "the directory moved");
    TempDir dir;
    StalledInput input(dir);
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    if (link) fs::create_directory_symlink("a", dir / "out");
    const std::string output = link ? "out/new.89t" : "a/new.89t";
    RunningProgram run({"-ic", "notes.txt", "-o", output, "-v", "notes"}, "", dir.path());
    const std::string head = banner + "Converting from notes.txt to new.89t\n" + "  Files opened\n";
    ASSERT_TRUE(run.read_until(head)) << run.out();
    ASSERT_EQ(temporaries_in(dir / "a"), 1u);
    if (link) {
      fs::remove(dir / "out");
      fs::create_directory_symlink("b", dir / "out");
    } else {
      fs::rename(dir / "a", dir / "moved");
    }
    input.finish(notes);
    EXPECT_EQ(run.wait(), 0);
    const fs::path where = link ? dir / "a" : dir / "moved";
    EXPECT_EQ(testing_support::read_file(where / "new.89t"), variable);
    for (const fs::path& d : {dir / "a", dir / "b", dir / "moved"})
      EXPECT_EQ(temporaries_in(d), 0u) << d;
  }
}

// A directory made append-only (chattr +a) for as long as this lives.
class AppendOnly {
 public:
  explicit AppendOnly(const fs::path& directory) : directory_(directory) { set(true); }
  ~AppendOnly() { set(false); }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  [[nodiscard]] bool set() const { return set_; }

 private:
  void set(bool on) {
    const int fd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
      set_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
    }
    if (fd >= 0) close(fd);
  }
  fs::path directory_;
  bool set_ = false;
};

// An append-only directory takes new and existing outputs, as cp writes
// them there: an existing file in place (its capability kept), a new one
// under its own name; nothing is left that could not be removed. A new
// file whose write fails stays, since nothing there can be removed, and
// the run says so.
TEST(AppendOnlyDirectories, TakeNewAndExistingOutputs) {
  if (const std::string why = why_not_root(); !why.empty()) GTEST_SKIP() << why;
  const std::string variable = notes_variable();
  TempDir dir;
  dir.write("notes.txt", notes);
  fs::create_directory(dir / "log");
  dir.write("log/notes.89t", "old");
  const bool capability = set_capability(dir / "log/notes.89t");
  const ino_t inode = lstat_of(dir / "log/notes.89t").st_ino;
  const AppendOnly append_only(dir / "log");
  if (!append_only.set())
    GTEST_SKIP() << "the file system of the test's directory has no chattr +a";
  const Outcome existing = run_mirvex({"-ic", "../notes.txt"}, "y", dir / "log");
  EXPECT_EQ(existing.out, converting_notes + question + "y\n" + to_calc_progress);
  EXPECT_EQ(existing.err, "");
  EXPECT_EQ(existing.status, 0);
  EXPECT_EQ(dir.read("log/notes.89t"), variable);
  EXPECT_EQ(lstat_of(dir / "log/notes.89t").st_ino, inode);
  if (capability) {
    EXPECT_EQ(capability_of(dir / "log/notes.89t"), net_raw_capability);
  }

  const Outcome fresh = run_mirvex({"-ic", "../notes.txt", "-o", "new.89t"}, "", dir / "log");
  EXPECT_EQ(fresh.out, converting("notes.txt", "new.89t") + to_calc_progress);
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(dir.read("log/new.89t"), variable);

  const ChildSetup small_files = [] {
    const rlimit limit{50, 50};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const Outcome failed =
      run_mirvex({"-ic", "../notes.txt", "-o", "cut.89t"}, "", dir / "log", small_files);
  EXPECT_EQ(failed.out, converting("notes.txt", "cut.89t") + to_calc_before_writing + create_error);
  EXPECT_EQ(failed.err,
            "mirvex: 'cut.89t' stays with part of the text in its append-only directory; writing "
            "it failed: File too large\n");
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(temporaries_in(dir / "log"), 0u);
}

// A file bind-mounted over the output's name, which no rename can
// replace, is written in place, as cp writes it.
TEST(BindMounts, AreWrittenInPlace) {
  if (const std::string why = why_not_root(); !why.empty()) GTEST_SKIP() << why;
  const std::string variable = notes_variable();
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("source.89t", "old");
  dir.write("notes.89t", "hidden");
  struct Bind {
    fs::path where;
    bool mounted;
    ~Bind() {
      if (mounted) umount2(where.c_str(), MNT_DETACH);
    }
  } bind{dir / "notes.89t", mount((dir / "source.89t").c_str(), (dir / "notes.89t").c_str(),
                                  nullptr, MS_BIND, nullptr) == 0};
  if (!bind.mounted) GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("source.89t"), variable);
  EXPECT_EQ(temporary_files(dir), 0u);
}

// A rewrite that fails, and whose putting back fails too (every ftruncate
// fails), leaves the file holding part of the new text: the run says that
// and why, with status 3.
TEST(WrittenInPlace, AFailedRestoreSaysSo) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "needs strace, to make the system fail";
  TempDir dir;
  fs::permissions(dir.path(), static_cast<fs::perms>(0755));
  dir.write("notes.89t", notes_variable());
  dir.write("notes.txt", std::string(200, 'o'));
  user->give(dir / "notes.txt");
  const Outcome run = run_mirvex({"-f", "-qq", "-E", no_leak_check, "-o", "/dev/null", "-e",
                                  "inject=ftruncate:error=EIO", user->program, "-ip", "notes.89t"},
                                 "y", dir.path(), user->become(), strace);
  EXPECT_EQ(run.out, banner + "Converting from notes.89t to notes.txt\n" + question + "y\n" +
                         to_pc_before_writing + create_error);
  EXPECT_EQ(run.err,
            "mirvex: 'notes.txt' holds part of the new text: the old text could not be written "
            "back: Input/output error\n");
  EXPECT_EQ(run.status, 3);
}

// A file put over the output while the run writes it in place: the text
// went into the file that no name reaches now, and the run says so. strace
// stops the run at its fsync, the test moves the other file in and lets it
// go on.
TEST(ReplacedDuringTheRun, AfterTheWriteInPlaceSaysWhereTheTextWent) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "needs strace, to stop the run at its fsync";
  TempDir dir;
  fs::permissions(dir.path(), static_cast<fs::perms>(0755));
  dir.write("notes.89t", notes_variable());
  dir.write("out.txt", "old");
  user->give(dir / "out.txt");
  const fs::path calls = dir / "calls.log";
  const fs::path errors = dir / "err.log";
  dir.write("calls.log", "");
  user->give(calls);
  RunningProgram run(
      {"-f", "-qq", "-E", no_leak_check, "-o", calls.string(), "-e", "trace=fsync", "-e",
       "inject=fsync:signal=SIGSTOP", user->program, "-ip", "notes.89t", "-o", "out.txt"},
      "y", dir.path(), errors_to(errors, user->become()), strace);
  // The run stops in its fsync; strace's log names its process.
  std::string log;
  const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
  while (log.find("SIGSTOP") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    usleep(10000);
    log = testing_support::read_file(calls);
  }
  ASSERT_NE(log.find("SIGSTOP"), std::string::npos) << log;
  const pid_t pid = std::atoi(log.c_str());
  ASSERT_GT(pid, 0) << log;
  dir.write("theirs.txt", "theirs");
  fs::rename(dir / "theirs.txt", dir / "out.txt");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_EQ(run.wait(), 3);
  EXPECT_EQ(run.out(), banner + "Converting from notes.89t to out.txt\n" + question + "y\n" +
                           to_pc_before_writing + create_error);
  EXPECT_EQ(
      testing_support::read_file(errors),
      "mirvex: 'out.txt' was replaced during the run: the text went to the file it was, which "
      "no name reaches now\n");
  EXPECT_EQ(dir.read("out.txt"), "theirs");
}

// A replacement is on the disk before its name is: fsync comes before the
// rename. Where renameat2 is missing (older kernels, seccomp), the other
// ways put the file in place and leave no temporary file.
TEST(Commit, SyncsFirstAndFallsBackWithoutRenameat2) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX calls";
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "needs strace, to watch and fail system calls";
  const std::string variable = notes_variable();
  {
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    const std::string log = (dir / "calls.log").string();
    const Outcome run = run_mirvex({"-f", "-qq", "-E", no_leak_check, "-o", log, "-e",
                                    "trace=fsync,fdatasync,rename,renameat,renameat2",
                                    testing_support::program_path(), "-ic", "notes.txt"},
                                   "y", dir.path(), {}, strace);
    EXPECT_EQ(run.status, 0);
    const std::string calls = dir.read("calls.log");
    const auto sync = calls.find("fsync(");
    const auto rename = calls.find("rename");
    ASSERT_NE(sync, std::string::npos) << calls;
    ASSERT_NE(rename, std::string::npos) << calls;
    EXPECT_LT(sync, rename) << calls;
  }
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    TempDir dir;
    dir.write("notes.txt", notes);
    if (existing) dir.write("notes.89t", "old");
    const Outcome run = run_mirvex(
        {"-f", "-qq", "-E", no_leak_check, "-o", "/dev/null", "-e", "inject=renameat2:error=ENOSYS",
         testing_support::program_path(), "-ic", "notes.txt"},
        "y", dir.path(), {}, strace);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("notes.89t"), variable);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.89t", "notes.txt"}));
  }
}

// Standard output closed at the start is no output: the null device put in
// its place would swallow the data with status 0.
TEST(ClosedStandardOutput, IsNoOutput) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  for (const std::string name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.write("notes.89t", notes_variable());
    const ChildSetup closed = [] { close(STDOUT_FILENO); };
    const Outcome run = run_mirvex({"-ip", "notes.89t", "-o", name}, "", dir.path(), closed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mirvex: standard output is closed\n");
    EXPECT_EQ(run.status, 3);
  }
}

// SIGINT ends the run by the signal itself, so that the shell that waits
// for it stops a loop too; an exit(130) would look the same to $? alone.
TEST(EverySignal, SigintEndsTheProcessBySignal) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX signals";
  TempDir dir;
  StalledInput input(dir);
  RunningProgram run({"-ic", "notes.txt"}, "", dir.path());
  ASSERT_TRUE(run.read_until(converting_notes + "  Files opened\n")) << run.out();
  run.signal(SIGINT);
  EXPECT_EQ(run.wait(), 128 + SIGINT);
  EXPECT_EQ(run.ending_signal(), SIGINT);
  EXPECT_EQ(temporary_files(dir), 0u);
}

}  // namespace
