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
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli_fixtures.hpp"
#include "group.hpp"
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

// The arguments that run program under strace with these options (which
// file to log to, what to trace or inject), the run's own arguments after.
std::vector<std::string> under_strace(const std::vector<std::string>& options,
                                      const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-f", "-qq", "-E", no_leak_check};
  all.insert(all.end(), options.begin(), options.end());
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A time long past, given to a file so that any write to it shows.
constexpr time_t long_ago = 978307200;  // 2001-01-01

void make_old(const fs::path& path) {
  const timespec times[2] = {{long_ago, 0}, {long_ago, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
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

// The flags of a file (chattr's), or -1 where its file system has none.
int flags_of(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  const bool got = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return got ? flags : -1;
}

// Adds flags to a file's; false where its file system does not take them.
bool add_flags(const fs::path& path, int added) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= added;
  set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return set && (flags_of(path) & added) == added;
}

// The flags the tests give: ext4, XFS and Btrfs take them, tmpfs since Linux 6.0.
constexpr int no_dump_no_atime = FS_NODUMP_FL | FS_NOATIME_FL;

// Runs a tool of the system, quietly: whether it ended with status 0.
bool run_tool(const std::vector<std::string>& argv) {
  std::vector<char*> raw;
  std::vector<std::string> copy = argv;
  for (std::string& arg : copy) raw.push_back(arg.data());
  raw.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    execv(raw[0], raw.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string tool_path(const std::string& name) {
  for (const char* directory : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
    if (access((directory + name).c_str(), X_OK) == 0) return directory + name;
  return {};
}

// A directory whose files take file flags, for as long as this lives: the
// test's own where its file system takes them, else an ext4 image of the
// test's mounted on a loop device in it (root only); none, and why, where
// neither can be.
class FlagsDirectory {
 public:
  explicit FlagsDirectory(const TempDir& dir) {
    dir.write("probe", "");
    if (add_flags(dir / "probe", no_dump_no_atime)) {
      path_ = dir.path();
      return;
    }
    const std::string here = "the test's file system takes no file flags (chattr +dA)";
    const std::string mkfs = tool_path("mkfs.ext4");
    const std::string mount = tool_path("mount");
    if (geteuid() != 0) {
      why_not_ = here + ", and only root may mount an ext4 image";
    } else if (mkfs.empty() || mount.empty()) {
      why_not_ = here + ", and mkfs.ext4 or mount is missing to mount an ext4 image";
    } else {
      const fs::path image = dir / "ext4.img";
      dir.write("ext4.img", "");
      fs::resize_file(image, 32 * 1024 * 1024);
      fs::create_directory(dir / "ext4");
      mounted_ = run_tool({mkfs, "-q", "-F", image.string()}) &&
                 run_tool({mount, "-o", "loop", image.string(), (dir / "ext4").string()});
      if (mounted_) {
        path_ = dir / "ext4";
        mount_point_ = path_;
      } else {
        why_not_ = here + ", and no ext4 image can be mounted on a loop device here";
      }
    }
  }
  ~FlagsDirectory() {
    if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
  }
  FlagsDirectory(const FlagsDirectory&) = delete;
  FlagsDirectory& operator=(const FlagsDirectory&) = delete;
  // Empty where there is none.
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] const std::string& why_not() const { return why_not_; }

 private:
  fs::path path_;
  fs::path mount_point_;
  bool mounted_ = false;
  std::string why_not_;
};

// The index, counted from 1, of the first ioctl that a run makes to set a
// file's flags, from strace's log of its ioctls; 0 when there is none.
int first_flags_setting(const std::string& calls) {
  std::istringstream lines(calls);
  int index = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ioctl(") == std::string::npos) continue;
    ++index;
    if (line.find("FS_IOC_SETFLAGS") != std::string::npos) return index;
  }
  return 0;
}

// A replaced file keeps its file flags (chattr +dA: no dump, no atime
// updates, and the like): the new file that the rename way puts in its
// place is given them, for its ordinary owner and for root, one at a time
// where they are refused together. Where none can be set (strace fails
// every ioctl from the first that sets them), the file is replaced all the
// same, and a note names them.
TEST(KeptOnReplacement, FileFlags) {
  if (const std::string why = why_not_root(); !why.empty()) GTEST_SKIP() << why;
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string strace = strace_path();
  TempDir dir;
  const FlagsDirectory flags(dir);
  if (flags.path().empty()) GTEST_SKIP() << flags.why_not();
  const std::string variable = notes_variable();
  enum class Refused { never, at_first, always };  // the ioctls that set flags
  struct Case {
    const char* why;
    bool as_root;
    Refused refused;
  };
  const Case cases[] = {
      {"the file's ordinary owner", false, Refused::never},
      {"root", true, Refused::never},
      {"refused together, taken one at a time", true, Refused::at_first},
      {"flags that cannot be set", true, Refused::always},
  };
  int count = 0;
  // A directory for a run, which holds notes.txt and notes.89t with the flags.
  const auto prepared = [&](const Case& c) {
    const fs::path where = flags.path() / ("run" + std::to_string(++count));
    fs::create_directory(where);
    fs::permissions(where, static_cast<fs::perms>(0755));
    std::ofstream(where / "notes.txt", std::ios::binary) << notes;
    std::ofstream(where / "notes.89t", std::ios::binary) << "old";
    if (!add_flags(where / "notes.89t", no_dump_no_atime)) ADD_FAILURE() << "chattr +dA";
    if (!c.as_root) {
      user->give(where);
      user->give(where / "notes.89t");
    }
    return where;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const bool refused = c.refused != Refused::never;
    if (refused && strace.empty()) continue;  // needs strace, to make the system refuse
    std::vector<std::string> args = {"-ic", "notes.txt"};
    if (refused) {
      // The same run, watched first, tells which ioctl sets the flags.
      const fs::path watched = prepared(c);
      const Outcome traced =
          run_mirvex(under_strace({"-o", (watched / "calls.log").string(), "-e", "trace=ioctl"},
                                  testing_support::program_path(), args),
                     "y", watched, {}, strace);
      ASSERT_EQ(traced.status, 0) << traced.err;
      const int index = first_flags_setting(testing_support::read_file(watched / "calls.log"));
      ASSERT_GT(index, 0);
      const std::string when = std::to_string(index) + (c.refused == Refused::always ? "+" : "");
      args = under_strace({"-o", "/dev/null", "-e", "inject=ioctl:error=EPERM:when=" + when},
                          testing_support::program_path(), args);
    }
    const fs::path where = prepared(c);
    const ino_t inode = lstat_of(where / "notes.89t").st_ino;
    const Outcome run = refused     ? run_mirvex(args, "y", where, {}, strace)
                        : c.as_root ? run_mirvex(args, "y", where)
                                    : run_mirvex(args, "y", where, user->become(), user->program);
    EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(testing_support::read_file(where / "notes.89t"), variable);
    EXPECT_NE(lstat_of(where / "notes.89t").st_ino, inode);
    const bool lost = c.refused == Refused::always;
    EXPECT_EQ(flags_of(where / "notes.89t") & no_dump_no_atime, lost ? 0 : no_dump_no_atime);
    EXPECT_EQ(run.err, lost ? "mirvex: note: 'notes.89t' is written without its file flags no dump "
                              "(d), no atime updates (A): Operation not permitted\n"
                            : "");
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
// Where the output was moved aside (to out.bak) before the other file took
// its name, the file moved is not written at all.
TEST(ReplacedDuringTheRun, TheOtherProgramsFileIsKept) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  const std::string strace = strace_path();
  enum class Way { exchanged, renamed, in_place };
  struct Case {
    const char* why;
    Way way;
    bool aside;  // the output moved to out.bak first, else removed by the rename over it
  };
  const Case cases[] = {
      {"exchanged", Way::exchanged, false},
      {"renamed without the exchange", Way::renamed, false},
      {"in place", Way::in_place, false},
      {"exchanged, the output moved aside", Way::exchanged, true},
      {"in place, the output moved aside", Way::in_place, true},
  };
  for (const Case& c : cases) {
    const bool directory_writable = c.way != Way::in_place;
    SCOPED_TRACE(c.why);
    if (c.way == Way::renamed && strace.empty()) continue;  // strace refuses the exchange
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    StalledInput input(dir);
    user->give(dir / "notes.txt");
    dir.write("out.txt", "old");
    user->give(dir / "out.txt");
    ASSERT_EQ(chmod((dir / "out.txt").c_str(), 0644), 0);
    make_old(dir / "out.txt");
    if (directory_writable) user->give(dir.path());
    const fs::path log = dir / "err.log";
    std::vector<std::string> args = {"-ip", "notes.txt", "-o", "out.txt"};
    if (c.way == Way::renamed)
      args = under_strace({"-o", "/dev/null", "-e", "inject=renameat2:error=EINVAL"}, user->program,
                          args);
    RunningProgram run(args, "y", dir.path(), errors_to(log, user->become()),
                       c.way == Way::renamed ? strace : user->program);
    const std::string head =
        banner + "Converting from notes.txt to out.txt\n" + question + "y\n" + to_pc_before_writing;
    // The run reads the bytes that tell a group from one variable before
    // it names its output.
    input.send(variable.substr(0, group_file::least_size));
    ASSERT_TRUE(run.read_until(head)) << run.out();
    if (c.aside) fs::rename(dir / "out.txt", dir / "out.bak");
    dir.write("theirs.txt", "theirs");
    ASSERT_EQ(chmod((dir / "theirs.txt").c_str(), 0600), 0);
    fs::rename(dir / "theirs.txt", dir / "out.txt");
    input.finish(variable.substr(group_file::least_size));
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), head + create_error);
    EXPECT_EQ(dir.read("out.txt"), "theirs");
    EXPECT_EQ(mode_of(dir / "out.txt"), 0600);
    EXPECT_EQ(dir.read("err.log"), "mirvex: note: 'out.txt' appeared during the run and is kept\n");
    std::vector<std::string> left = {"err.log", "notes.txt", "out.txt"};
    if (c.aside) {
      left.insert(left.begin() + 2, "out.bak");
      EXPECT_EQ(dir.read("out.bak"), "old");
      EXPECT_EQ(lstat_of(dir / "out.bak").st_mtime, long_ago);
    }
    EXPECT_EQ(dir.entries(), left);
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

// A directory or file made append-only (chattr +a) for as long as this lives.
class AppendOnly {
 public:
  explicit AppendOnly(const fs::path& path) : path_(path) { set(true); }
  ~AppendOnly() { set(false); }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  [[nodiscard]] bool set() const { return set_; }

 private:
  void set(bool on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
      set_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
    }
    if (fd >= 0) close(fd);
  }
  fs::path path_;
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

// A file that takes only appends (chattr +a) can be neither replaced nor
// rewritten: it is refused at once, without the question, as a file that
// may not be written is.
TEST(AppendOnlyFiles, AreRefusedWithoutTheQuestion) {
  if (const std::string why = why_not_root(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  const AppendOnly append_only(dir / "notes.89t");
  if (!append_only.set())
    GTEST_SKIP() << "the file system of the test's directory has no chattr +a";
  const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + create_error);
  EXPECT_EQ(run.err, "mirvex: cannot replace 'notes.89t': Operation not permitted\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(dir.read("notes.89t"), "old");
  EXPECT_EQ(temporary_files(dir), 0u);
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

// The output is moved aside (to out.bak) or replaced while the run writes
// it in place: the file written gets its old text back, wherever it is
// now, and the one under the name is kept, with status 3 and a note. Where
// the old text cannot be written back (the second ftruncate fails), the
// run says that the file it was holds part of the new text. strace stops
// the run at its first fsync, the test moves the files and lets it go on.
TEST(ReplacedDuringTheRun, WhileWrittenInPlaceTheFileGetsItsOldTextBack) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "needs strace, to stop the run at its fsync";
  struct Case {
    const char* why;
    bool aside;          // the output moved to out.bak, else removed by the rename over it
    bool restore_fails;  // the old text cannot be written back
  };
  const Case cases[] = {
      {"moved aside", true, false},
      {"replaced", false, false},
      {"moved aside, the old text not written back", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    dir.write("notes.89t", notes_variable());
    dir.write("out.txt", "old");
    user->give(dir / "out.txt");
    const fs::path calls = dir / "calls.log";
    const fs::path errors = dir / "err.log";
    dir.write("calls.log", "");
    user->give(calls);
    // Only what is traced can be made to fail.
    std::vector<std::string> options = {
        "-o", calls.string(),
        "-e", c.restore_fails ? "trace=fsync,ftruncate" : "trace=fsync",
        "-e", "inject=fsync:signal=SIGSTOP:when=1"};
    if (c.restore_fails) options.insert(options.end(), {"-e", "inject=ftruncate:error=EIO:when=2"});
    RunningProgram run(under_strace(options, user->program, {"-ip", "notes.89t", "-o", "out.txt"}),
                       "y", dir.path(), errors_to(errors, user->become()), strace);
    // The run stops in its fsync; strace's log names its process.
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
    while (log.find("SIGSTOP") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(10000);
      log = testing_support::read_file(calls);
    }
    ASSERT_NE(log.find("SIGSTOP"), std::string::npos) << log;
    const pid_t pid = std::atoi(log.c_str());
    ASSERT_GT(pid, 0) << log;
    if (c.aside) fs::rename(dir / "out.txt", dir / "out.bak");
    dir.write("theirs.txt", "theirs");
    fs::rename(dir / "theirs.txt", dir / "out.txt");
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), banner + "Converting from notes.89t to out.txt\n" + question + "y\n" +
                             to_pc_before_writing + create_error);
    EXPECT_EQ(testing_support::read_file(errors),
              c.restore_fails
                  ? "mirvex: 'out.txt' was replaced during its write: the file it was holds part "
                    "of the new text, and its old text could not be written back: Input/output "
                    "error\n"
                  : "mirvex: note: 'out.txt' appeared during the run and is kept\n");
    EXPECT_EQ(dir.read("out.txt"), "theirs");
    if (c.aside) {
      // Written back over the new text, which the failed truncation leaves after it.
      EXPECT_EQ(dir.read("out.bak"), c.restore_fails ? "old" + notes.substr(3) : "old");
    }
  }
}

// Another program moves its file over the output, and the exchange back
// that would put it where it was fails (strace fails the second renameat2):
// the output holds the new text, and the run names the temporary name under
// which the other file now stands, as the output's directory is named.
TEST(ReplacedDuringTheRun, ASwapBackThatFailsNamesWhereTheOtherFileIs) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX renames";
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "needs strace, to make the exchange back fail";
  const std::string variable = notes_variable();
  for (const std::string directory : {"", "sub/"}) {
    SCOPED_TRACE(directory.empty() ? "in the current directory" : "in a subdirectory");
    TempDir dir;
    StalledInput input(dir);
    if (!directory.empty()) fs::create_directory(dir / directory);
    const std::string output = directory + "out.txt";
    dir.write(output, "old");
    const fs::path log = dir / "err.log";
    RunningProgram run(
        under_strace({"-o", "/dev/null", "-e", "inject=renameat2:error=EPERM:when=2"},
                     testing_support::program_path(), {"-ip", "notes.txt", "-o", output}),
        "y", dir.path(), errors_to(log), strace);
    const std::string head =
        banner + "Converting from notes.txt to out.txt\n" + question + "y\n" + to_pc_before_writing;
    // The bytes that tell a group from one variable come first.
    input.send(variable.substr(0, group_file::least_size));
    ASSERT_TRUE(run.read_until(head)) << run.out();
    dir.write("theirs.txt", "theirs");
    fs::rename(dir / "theirs.txt", dir / output);
    input.finish(variable.substr(group_file::least_size));
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), head + create_error);
    EXPECT_EQ(dir.read(output), notes);
    std::vector<std::string> temporaries;
    for (const auto& entry : fs::directory_iterator(dir / directory))
      if (entry.path().filename().string().starts_with(".mirvex-"))
        temporaries.push_back(entry.path().filename().string());
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(dir.read(directory + temporaries.front()), "theirs");
    EXPECT_EQ(dir.read("err.log"), "mirvex: '" + output +
                                       "' holds the new text; the file that appeared there during "
                                       "the run is '" +
                                       directory + temporaries.front() +
                                       "' now, as it could not be put back: Operation not "
                                       "permitted\n");
  }
}

// The output is removed while the run reads its input: the finished file
// takes its name all the same, with the exchange and without it.
TEST(ReplacedDuringTheRun, AnOutputRemovedMeanwhileIsWrittenAnew) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX renames";
  const std::string strace = strace_path();
  const std::string variable = notes_variable();
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchanged" : "without the exchange");
    if (!exchange && strace.empty()) continue;  // strace refuses the exchange
    TempDir dir;
    StalledInput input(dir);
    dir.write("out.txt", "old");
    std::vector<std::string> args = {"-ip", "notes.txt", "-o", "out.txt"};
    if (!exchange)
      args = under_strace({"-o", "/dev/null", "-e", "inject=renameat2:error=EINVAL"},
                          testing_support::program_path(), args);
    RunningProgram run(args, "y", dir.path(), {}, exchange ? std::string() : strace);
    const std::string head =
        banner + "Converting from notes.txt to out.txt\n" + question + "y\n" + to_pc_before_writing;
    input.send(variable.substr(0, group_file::least_size));
    ASSERT_TRUE(run.read_until(head)) << run.out();
    fs::remove(dir / "out.txt");
    input.finish(variable.substr(group_file::least_size));
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(run.out(), head + "  Done\n");
    EXPECT_EQ(dir.read("out.txt"), notes);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.txt", "out.txt"}));
  }
}

// Another program moves its file over the output while the question waits
// for its answer: the file opened again once it is answered is checked to
// be the one looked at, and the other is kept, on the rename way and on
// the in-place way (a directory the user may not write).
TEST(ReplacedDuringTheRun, DuringTheQuestionTheOtherFileIsKept) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "renamed");
    TempDir dir;
    TempDir keys_dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    fs::permissions(keys_dir.path(), static_cast<fs::perms>(0755));
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    user->give(dir / "notes.89t");
    if (!in_place) user->give(dir.path());
    // Standard input, from which the answer is read only when the test sends it.
    StalledInput keys(keys_dir, "keys");
    const fs::path log = keys_dir / "err.log";
    const ChildSetup keys_then_user = [&keys, then = errors_to(log, user->become())] {
      const int fd = open(keys.path().c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(125);
      then();
    };
    RunningProgram run({"-ic", "notes.txt"}, "", dir.path(), keys_then_user, user->program);
    ASSERT_TRUE(run.read_until(converting_notes + question)) << run.out();
    dir.write("theirs.89t", "theirs");
    user->give(dir / "theirs.89t");  // one that the user could write
    fs::rename(dir / "theirs.89t", dir / "notes.89t");
    keys.finish("y");
    EXPECT_EQ(run.wait(), 3);
    EXPECT_EQ(run.out(), converting_notes + question + "y\n" + create_error);
    EXPECT_EQ(testing_support::read_file(log),
              "mirvex: cannot replace 'notes.89t': Stale file handle\n");
    EXPECT_EQ(dir.read("notes.89t"), "theirs");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.89t", "notes.txt"}));
  }
}

// A file its owner may write but not read (mode 0200) is replaced by the
// rename way, and keeps its mode; in a directory the owner may not write,
// where only the in-place way is left, its old text cannot be kept aside,
// and it is refused with nothing written.
TEST(KeptOnReplacement, AWriteOnlyFile) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  for (const bool directory_writable : {true, false}) {
    SCOPED_TRACE(directory_writable ? "renamed" : "in place");
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    user->give(dir / "notes.89t");
    ASSERT_EQ(chmod((dir / "notes.89t").c_str(), 0200), 0);
    if (directory_writable) user->give(dir.path());
    const Outcome run =
        run_mirvex({"-ic", "notes.txt"}, "y", dir.path(), user->become(), user->program);
    EXPECT_EQ(run.out, converting_notes + question + "y\n" +
                           (directory_writable ? to_calc_progress : create_error));
    EXPECT_EQ(run.status, directory_writable ? 0 : 3);
    EXPECT_EQ(run.err,
              directory_writable ? "" : "mirvex: cannot replace 'notes.89t': Permission denied\n");
    EXPECT_EQ(dir.read("notes.89t"), directory_writable ? variable : "old");
    EXPECT_EQ(mode_of(dir / "notes.89t"), 0200);
    EXPECT_EQ(temporary_files(dir), 0u);
  }
}

// A directory its user may write and search but not list (mode 0300), as
// a drop box is: new and existing outputs go there all the same.
TEST(SearchOnlyDirectories, TakeNewAndExistingOutputs) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  const std::string variable = notes_variable();
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing output" : "a new output");
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    dir.write("notes.txt", notes);
    fs::create_directory(dir / "drop");
    if (existing) {
      dir.write("drop/notes.89t", "old");
      user->give(dir / "drop/notes.89t");
    }
    user->give(dir / "drop");
    ASSERT_EQ(chmod((dir / "drop").c_str(), 0300), 0);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "drop/notes.89t"}, "y", dir.path(),
                                   user->become(), user->program);
    EXPECT_EQ(run.out, converting_notes + (existing ? question + "y\n" : "") + to_calc_progress);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("drop/notes.89t"), variable);
    EXPECT_EQ(temporaries_in(dir / "drop"), 0u);
  }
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
