// Black-box tests of what a replaced file keeps: its ACL, its extended
// attributes and its special mode bits; of files written in place when a
// rename would lose something, and put back when that fails; of links,
// which the system follows under its own rules.
#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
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
using testing_support::OrdinaryUser;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::stat_of;
using testing_support::TempDir;

std::string acl_text(const fs::path& path) {
  const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return {};
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "";
  acl_free(text);
  acl_free(acl);
  return result;
}

// A file with a named user in its ACL keeps the ACL, its mask and its mode
// bits when it is replaced; its other attributes stay too.
TEST(KeptOnReplacement, AclAndExtendedAttributes) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX ACLs";
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  const fs::path output = dir / "notes.89t";
  // The owner reads and writes, user 65534 too, the group reads, others nothing.
  const acl_t acl = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
  ASSERT_NE(acl, nullptr);
  const int set = acl_set_file(output.c_str(), ACL_TYPE_ACCESS, acl);
  acl_free(acl);
  if (set != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
    GTEST_SKIP() << "the file system of the test's directory has no ACLs";
  ASSERT_EQ(set, 0);
  if (setxattr(output.c_str(), "user.mirvex.origin", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system of the test's directory has no user attributes";
  const std::string before = acl_text(output);
  const mode_t mode = stat_of(output).st_mode & 07777;
  const ino_t inode = stat_of(output).st_ino;
  const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("notes.89t").size(), notes.size() + varfile::overhead);
  EXPECT_NE(stat_of(output).st_ino, inode);  // a new file
  EXPECT_EQ(acl_text(output), before);
  EXPECT_EQ(stat_of(output).st_mode & 07777, mode);
  char value[16] = {};
  EXPECT_EQ(getxattr(output.c_str(), "user.mirvex.origin", value, sizeof value), 4);
  EXPECT_EQ(std::string(value), "kept");
}

// setuid, setgid and sticky bits stay on a replaced file.
TEST(KeptOnReplacement, SpecialModeBits) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX modes";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to set setuid on a file of its own group";
  for (const mode_t mode : {mode_t{04755}, mode_t{02755}, mode_t{01644}, mode_t{07777}}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    ASSERT_EQ(chmod((dir / "notes.89t").c_str(), mode), 0);
    const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("notes.89t").size(), notes.size() + varfile::overhead);
    EXPECT_EQ(stat_of(dir / "notes.89t").st_mode & 07777, mode);
  }
}

// A tmpfs mounted in a test's own directory for as long as it lives.
class Mount {
 public:
  Mount(const fs::path& where, const std::string& options) : where_(where) {
    fs::create_directory(where);
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~Mount() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  [[nodiscard]] bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

void write_file(const fs::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Fills the file system that holds directory, as far as it goes.
void fill(const fs::path& directory) {
  const int fd = open((directory / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::string block(4096, 'f');
  while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
  }
  const std::string byte = "f";
  while (fd >= 0 && write(fd, byte.data(), 1) > 0) {
  }
  if (fd >= 0) close(fd);
}

// A file in a directory that the user may not write is written in place.
// When that write fails (the file-size limit, a full disk) or a signal
// arrives during it, the old content is put back and the status is 3.
TEST(WrittenInPlace, FailuresPutTheOldContentBack) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  enum class Trouble { none, size_limit, full_disk, sigterm };
  struct Case {
    const char* why;
    Trouble trouble;
  };
  const Case cases[] = {
      {"nothing goes wrong", Trouble::none},
      {"the file-size limit", Trouble::size_limit},
      {"a full disk", Trouble::full_disk},
      {"SIGTERM during the write", Trouble::sigterm},
  };
  const std::string text(5000, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir root;
    fs::permissions(root.path(), static_cast<fs::perms>(0755));
    write_file(root / "notes.txt", text);
    const fs::path dir = root / "out";
    std::unique_ptr<Mount> mount;
    if (c.trouble == Trouble::full_disk) {
      mount = std::make_unique<Mount>(dir, "size=64k,mode=0755");
      if (!mount->mounted()) GTEST_SKIP() << "no tmpfs can be mounted here, for a full disk";
    } else {
      fs::create_directory(dir);
    }
    user->give(dir);
    write_file(dir / "notes.89t", "old");
    user->give(dir / "notes.89t");
    if (c.trouble == Trouble::full_disk) fill(dir);
    const auto before = [&dir] {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      return names;
    };
    const auto entries = before();
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const ino_t inode = stat_of(dir / "notes.89t").st_ino;
    const ChildSetup become = user->become();
    const Trouble trouble = c.trouble;
    const ChildSetup setup = [become, trouble] {
      if (trouble == Trouble::size_limit) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      }
      if (trouble == Trouble::sigterm) {
        // Sent before the run and held back by the caller, so that it is
        // there when the write begins: a signal that arrives during it.
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, nullptr);
        raise(SIGTERM);
      }
      become();
    };
    const Outcome run =
        run_mirvex({"-ic", "../notes.txt", "-o", "notes.89t"}, "y", dir, setup, user->program);
    const bool written = c.trouble == Trouble::none;
    EXPECT_EQ(run.out, converting_notes + question + "y\n" +
                           (written ? to_calc_progress : to_calc_before_writing + create_error));
    EXPECT_EQ(run.status, written ? 0 : 3);
    const std::string content = testing_support::read_file(dir / "notes.89t");
    if (written) {
      EXPECT_EQ(content.size(), text.size() + varfile::overhead);
    } else {
      EXPECT_EQ(content, "old");
    }
    EXPECT_EQ(stat_of(dir / "notes.89t").st_ino, inode);
    EXPECT_EQ(before(), entries);
    chmod(dir.c_str(), 0755);
  }
}

// A result larger than a megabyte waits in an unnamed file under $TMPDIR
// until it is written in place; nothing is left there. Without room there
// the run fails before the file is touched, and the reason names $TMPDIR,
// not the output.
TEST(WrittenInPlace, LargeResultsWaitUnderTmpdir) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  std::string text;
  while (text.size() < 3 * 1024 * 1024) text += "a line of notes, long enough to count\r\n";
  std::string variable(varfile::text_offset, 'h');
  variable += ' ';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    variable += text.substr(at, end - at) + "\r ";
    at = end + 2;
  }
  enum class Tmpdir { writable, closed, missing };
  for (const Tmpdir kind : {Tmpdir::writable, Tmpdir::closed, Tmpdir::missing}) {
    const bool tmpdir_writable = kind == Tmpdir::writable;
    SCOPED_TRACE(tmpdir_writable          ? "a $TMPDIR the user may write"
                 : kind == Tmpdir::closed ? "a $TMPDIR closed to the user"
                                          : "no $TMPDIR");
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(0755));
    write_file(dir / "notes.89t", variable);
    fs::create_directory(dir / "tmp");
    if (tmpdir_writable) user->give(dir / "tmp");
    fs::create_directory(dir / "out");
    user->give(dir / "out");
    write_file(dir / "out/notes.txt", "old");
    user->give(dir / "out/notes.txt");
    ASSERT_EQ(chmod((dir / "out").c_str(), 0555), 0);
    const ino_t inode = stat_of(dir / "out/notes.txt").st_ino;
    const ChildSetup become = user->become();
    const std::string tmpdir = (dir / (kind == Tmpdir::missing ? "gone" : "tmp")).string();
    const ChildSetup setup = [become, tmpdir] {
      setenv("TMPDIR", tmpdir.c_str(), 1);
      become();
    };
    const Outcome run = run_mirvex({"-ip", "../notes.89t", "-o", "notes.txt"}, "y", dir / "out",
                                   setup, user->program);
    chmod((dir / "out").c_str(), 0755);
    const std::string head = banner + "Converting from notes.89t to notes.txt\n" + question + "y\n";
    if (tmpdir_writable) {
      EXPECT_EQ(run.out, head + to_pc_progress);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(testing_support::read_file(dir / "out/notes.txt"), text);
    } else {
      EXPECT_EQ(run.out, head + to_pc_before_writing + create_error);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.err,
                "mirvex: cannot write the temporary copy in '" + tmpdir + "': " +
                    (kind == Tmpdir::closed ? "Permission denied" : "No such file or directory") +
                    "\n");
      EXPECT_EQ(testing_support::read_file(dir / "out/notes.txt"), "old");
    }
    EXPECT_EQ(stat_of(dir / "out/notes.txt").st_ino, inode);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  }
}

// A hard-linked file is never written in place, where its other names
// would change too: in a directory the user may not write it is refused,
// and both names keep the old text.
TEST(WrittenInPlace, NeverForAHardLinkedFile) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  TempDir dir;
  user->give(dir.path());
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  user->give(dir / "notes.89t");
  fs::create_hard_link(dir / "notes.89t", dir / "other.89t");
  const auto before = dir.entries();
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const Outcome run =
      run_mirvex({"-ic", "notes.txt"}, "y", dir.path(), user->become(), user->program);
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(run.out, converting_notes + question + "y\n" + create_error);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(dir.read("notes.89t"), "old");
  EXPECT_EQ(dir.read("other.89t"), "old");
  EXPECT_EQ(dir.entries(), before);
}

// Links are followed by the system, under its rules, for root and for an
// ordinary user alike; a link to nothing creates nothing.
TEST(Links, FollowedByTheSystem) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  struct Case {
    const char* why;
    bool as_root;
    bool target_exists;
    bool target_writable;  // by the user who runs
    std::string out;
    int status;
  };
  const std::string head = banner + "Converting from notes.txt to link.89t\n";
  const Case cases[] = {
      {"root, a dangling link", true, false, true, head + create_error, 3},
      {"nobody, a dangling link", false, false, true, head + create_error, 3},
      {"root, a link to a file", true, true, true, head + question + "y\n" + to_calc_progress, 0},
      {"nobody, a link to its file", false, true, true, head + question + "y\n" + to_calc_progress,
       0},
      {"nobody, a link to root's file", false, true, false, head + create_error, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    user->give(dir.path());
    dir.write("notes.txt", notes);
    if (c.target_exists) {
      dir.write("real.89t", "old");
      if (!c.as_root && c.target_writable) user->give(dir / "real.89t");
    }
    fs::create_symlink("real.89t", dir / "link.89t");
    const auto before = dir.entries();
    const Outcome run = c.as_root
                            ? run_mirvex({"-ic", "notes.txt", "-o", "link.89t"}, "y", dir.path())
                            : run_mirvex({"-ic", "notes.txt", "-o", "link.89t"}, "y", dir.path(),
                                         user->become(), user->program);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(fs::is_symlink(dir / "link.89t"));
    EXPECT_EQ(dir.entries(), before);
    if (c.target_exists) {
      EXPECT_EQ(dir.read("real.89t").size(), c.status == 0 ? notes.size() + varfile::overhead : 3u);
    }
  }
}

// With fs.protected_symlinks set, root does not follow a link that another
// user planted in a sticky, world-writable directory: the system refuses it,
// and so the run does.
TEST(Links, ProtectedSymlinksAreRefusedToRoot) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int protected_symlinks = 0;
  if (!(setting >> protected_symlinks) || protected_symlinks != 1)
    GTEST_SKIP() << "fs.protected_symlinks is not 1 on this machine, and a test does not change "
                    "the machine's settings";
  TempDir dir;
  dir.write("notes.txt", notes);
  fs::create_directory(dir / "shared");
  ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
  dir.write("shared/real.89t", "old");
  fs::create_symlink("real.89t", dir / "shared/link.89t");
  ASSERT_EQ(lchown((dir / "shared/link.89t").c_str(), user->uid, user->gid), 0);
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "shared/link.89t"}, "y", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from notes.txt to link.89t\n" + create_error);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(dir.read("shared/real.89t"), "old");
}

// An input and an output on two file systems with the same inode number
// are two files: the output is replaced, not refused as the input.
TEST(SameInode, OnTwoFileSystemsIsNotTheSameFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX mounts";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount two file systems";
  TempDir dir;
  const Mount a(dir / "a", "size=64k");
  const Mount b(dir / "b", "size=64k");
  if (!a.mounted() || !b.mounted())
    GTEST_SKIP() << "no tmpfs can be mounted here; the unit test FileId.SameInodeOnAnotherDevice "
                    "covers the check";
  write_file(dir / "a/notes.txt", notes);
  write_file(dir / "b/notes.89t", "old");
  const struct stat input = stat_of(dir / "a/notes.txt");
  const struct stat output = stat_of(dir / "b/notes.89t");
  if (input.st_ino != output.st_ino)
    GTEST_SKIP() << "the two file systems gave their first files different inode numbers";
  ASSERT_NE(input.st_dev, output.st_dev);
  const Outcome run = run_mirvex({"-ic", "a/notes.txt", "-o", "b/notes.89t"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testing_support::read_file(dir / "b/notes.89t").size(),
            notes.size() + varfile::overhead);
}

}  // namespace
