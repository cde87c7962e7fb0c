// Black-box tests of what the program does to the files around it: the
// input is never overwritten, failures leave the disk as it was, links,
// devices and permissions are respected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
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
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::run_mirvex;
using testing_support::RunningProgram;
using testing_support::StalledInput;
using testing_support::TempDir;
using testing_support::temporary_files;

// Everything that the program writes to a descriptor, read once the writers are gone.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

struct FileFacts {
  uid_t owner;
  gid_t group;
  mode_t mode;
};

FileFacts facts_of(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The input itself, however it is named, is never the output; that is
// certain before anything is asked, so nothing is.
TEST(OutputSafety, RefusesToWriteOverTheInput) {
  for (const std::string direction : {"-ic", "-ip"}) {
    for (const std::string output : {"notes.txt", "./notes.txt", "link.txt", "hard.txt"}) {
      SCOPED_TRACE(direction + " -o " + output);
      TempDir dir;
      dir.write("notes.txt", notes);
      fs::create_symlink("notes.txt", dir / "link.txt");
      fs::create_hard_link(dir / "notes.txt", dir / "hard.txt");
      const auto before = dir.entries();
      const Outcome run = run_mirvex({direction, "notes.txt", "-o", output}, "y", dir.path());
      EXPECT_EQ(run.out, banner + "Converting from notes.txt to " +
                             fs::path(output).filename().string() + "\n" + create_error);
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(dir.read("notes.txt"), notes);
      EXPECT_EQ(dir.entries(), before);
    }
  }
}

TEST(OutputSafety, FailedWritesAreReportedAndLeaveNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    std::string out;
  };
  const std::string head = banner + "Converting from notes.txt to ";
  const Case cases[] = {
      {{"-ic", "notes.txt", "-o", "/dev/full"},
       "y",
       head + "full\n" + to_calc_before_writing + create_error},
      {{"-ip", "notes.txt", "-o", "/dev/full"},
       "y",
       head + "full\n" + to_pc_before_writing + create_error},
      {{"-ic", "notes.txt", "-o", "nodir/x.89t"}, "", head + "x.89t\n" + create_error},
      {{"-ic", "notes.txt", "-o", ""}, "", head + "\n" + create_error},
      {{"-ic", "notes.txt", "-o"}, "", head + "\n" + create_error},
      // A directory is no file to replace: nothing to ask about.
      {{"-ic", "notes.txt", "-o", "adir"}, "y", head + "adir\n" + create_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    // The header, the first line mark and a text, so that -ip has something to write.
    dir.write("notes.txt", std::string(varfile::text_offset + 1, 'h') + "text\r x");
    fs::create_directory(dir / "adir");
    const auto before = dir.entries();
    const Outcome run = run_mirvex(c.args, c.keys, dir.path());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(dir.entries(), before);
    EXPECT_TRUE(fs::is_empty(dir / "adir"));
  }
}

TEST(OutputSafety, DevicesAreWrittenInPlace) {
  TempDir dir;
  dir.write("notes.txt", notes);
  // A device holds nothing to lose: no question, the keys stay unread.
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "/dev/null"}, "y", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from notes.txt to null\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::exists("/dev/null"));
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
}

TEST(OutputSafety, LinksAreWrittenThrough) {
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("real.89t", "old");
  fs::create_symlink("real.89t", dir / "link.89t");
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "link.89t"}, "y", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.89t"));
  EXPECT_EQ(dir.read("real.89t").size(), notes.size() + varfile::overhead);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.89t", "notes.txt", "real.89t"}));
}

// POSIX permissions, and links to files not there yet.
TEST(OutputSafety, PermissionsKeptAndDanglingLinksRefused) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX file modes and links";
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("real.89t", "old");
  fs::permissions(dir / "real.89t",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "real.89t"}, "y", dir.path()).status, 0);
  EXPECT_EQ(dir.read("real.89t").size(), notes.size() + varfile::overhead);
  EXPECT_EQ(fs::status(dir / "real.89t").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A link to a file not there yet creates nothing, as cp refuses to write
  // through one: it may lead anywhere, and nobody asked for that file.
  fs::create_symlink("new.89t", dir / "dangling.89t");
  const auto before = dir.entries();
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "dangling.89t"}, "y", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from notes.txt to dangling.89t\n" + create_error);
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.89t"));
  EXPECT_FALSE(fs::exists(dir / "new.89t"));
  EXPECT_EQ(dir.entries(), before);
}

TEST(OutputSafety, NewFilesGetTheUsualPermissions) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX file modes";
  TempDir dir;
  dir.write("notes.txt", notes);
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir / "notes.89t").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

// The other names of a hard-linked output keep the old text; nothing is lost.
TEST(OutputSafety, HardLinkedOutputIsReplaced) {
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  fs::create_hard_link(dir / "notes.89t", dir / "other.89t");
  EXPECT_EQ(run_mirvex({"-ic", "notes.txt"}, "y", dir.path()).status, 0);
  EXPECT_EQ(dir.read("notes.89t"), notes_variable());
  EXPECT_EQ(dir.read("other.89t"), "old");
  EXPECT_EQ(fs::hard_link_count(dir / "other.89t"), 1u);
}

// A relative link is read from the directory it stands in.
TEST(OutputSafety, RelativeLinksInSubdirectories) {
  TempDir dir;
  dir.write("notes.txt", notes);
  fs::create_directory(dir / "out");
  dir.write("out/real.89t", "old");
  fs::create_symlink("real.89t", dir / "out/link.89t");
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "out/link.89t"}, "y", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from notes.txt to link.89t\n" + question + "y\n" +
                         to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "out/link.89t"));
  EXPECT_EQ(dir.read("out/real.89t"), notes_variable());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.txt", "out"}));
}

// A new file gets 0666 less the umask, whatever the umask; a replaced one
// keeps its own mode.
TEST(OutputSafety, NewFilesFollowTheUmask) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX file modes";
  for (const mode_t mask : {mode_t{027}, mode_t{000}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write("kept.89t", "old");
    fs::permissions(dir / "kept.89t", static_cast<fs::perms>(0664));
    const ChildSetup with_mask = [mask] { umask(mask); };
    ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path(), with_mask).status, 0);
    EXPECT_EQ(facts_of(dir / "notes.89t").mode, 0666 & ~mask);
    ASSERT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "kept.89t"}, "y", dir.path(), with_mask).status,
              0);
    EXPECT_EQ(facts_of(dir / "kept.89t").mode, 0664u);
  }
}

// Renaming over a file needs only the right to write its directory. An
// ordinary user's run replaces only a file that the user may write; where a
// rename would lose its owner or group, or cannot be done, the file is
// written in place. A file the user may not write is refused at once,
// without a question, and stays as it was.
TEST(ProtectedTargets, OrdinaryUsersReplaceOnlyWhatTheyMayWrite) {
  std::string why_not;
  const auto user = testing_support::ordinary_user(why_not);
  if (!user) GTEST_SKIP() << why_not;
  enum class Way { renamed, rewritten, refused_at_once };
  struct Case {
    const char* why;
    bool own;        // the user's file, else root's
    bool own_group;  // in the user's group, else root's
    mode_t mode;
    mode_t directory_mode;
    Way outcome;
  };
  const Case cases[] = {
      {"the user's own file", true, true, 0640, 0755, Way::renamed},
      {"the user's own file, write-protected", true, true, 0444, 0755, Way::refused_at_once},
      {"another user's file", false, false, 0644, 0755, Way::refused_at_once},
      {"another user's file that anyone may write keeps its owner", false, false, 0666, 0755,
       Way::rewritten},
      {"the user's file in a group not the user's keeps its group", true, false, 0664, 0755,
       Way::rewritten},
      {"the user's file in a read-only directory", true, true, 0644, 0555, Way::rewritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    user->give(dir.path());
    dir.write("notes.txt", notes);
    dir.write("notes.89t", "old");
    ASSERT_EQ(
        chown((dir / "notes.89t").c_str(), c.own ? user->uid : 0, c.own_group ? user->gid : 0), 0);
    ASSERT_EQ(chmod((dir / "notes.89t").c_str(), c.mode), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), c.directory_mode), 0);
    const FileFacts before_facts = facts_of(dir / "notes.89t");
    const ino_t inode = inode_of(dir / "notes.89t");
    const auto before = dir.entries();
    const Outcome run =
        run_mirvex({"-ic", "notes.txt"}, "y", dir.path(), user->become(), user->program);
    const bool replaced = c.outcome != Way::refused_at_once;
    EXPECT_EQ(run.out,
              converting_notes + (replaced ? question + "y\n" + to_calc_progress : create_error));
    EXPECT_EQ(run.status, replaced ? 0 : 3);
    EXPECT_EQ(dir.read("notes.89t"), replaced ? notes_variable() : "old");
    const FileFacts after = facts_of(dir / "notes.89t");
    EXPECT_EQ(after.owner, before_facts.owner);
    EXPECT_EQ(after.group, before_facts.group);
    EXPECT_EQ(after.mode, c.mode);
    // Written in place, the file is the same file; renamed, a new one.
    if (c.outcome == Way::rewritten) {
      EXPECT_EQ(inode_of(dir / "notes.89t"), inode);
    } else if (c.outcome == Way::renamed) {
      EXPECT_NE(inode_of(dir / "notes.89t"), inode);
    }
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(dir.entries(), before);
  }
}

// Root may replace what root may write, as cp would; owner, group and mode stay.
TEST(ProtectedTargets, RootReplacesWriteProtectedFiles) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX owners";
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  ASSERT_EQ(chown((dir / "notes.89t").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir / "notes.89t").c_str(), 0444), 0);
  const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + question + "y\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("notes.89t"), notes_variable());
  const FileFacts after = facts_of(dir / "notes.89t");
  EXPECT_EQ(after.owner, 65534u);
  EXPECT_EQ(after.group, 65534u);
  EXPECT_EQ(after.mode, 0444u);
}

// A read-only file is not replaced on Windows either, and not asked about.
TEST(ProtectedTargets, ReadOnlyFilesOnWindows) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "the read-only attribute";
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("notes.89t", "old");
  fs::permissions(dir / "notes.89t", fs::perms::owner_read | fs::perms::group_read);
  const Outcome run = run_mirvex({"-ic", "notes.txt"}, "y", dir.path());
  EXPECT_EQ(run.out, converting_notes + create_error);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(dir.read("notes.89t"), "old");
}

// An output that is standard output's own pipe, however it is named,
// carries the data and nothing else; every message goes to standard error.
TEST(PipesByName, StandardOutputCarriesTheDataAlone) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  const std::string variable = notes_variable();
  struct Case {
    std::vector<std::string> args;
    std::string data;
    std::string messages;
    int status;
  };
  const std::string from_variable = banner + "Converting from notes.89t to ";
  const std::string missing_why = "mirvex: cannot read 'missing.txt': No such file or directory\n";
  // What a refused command line ends with: where the options are told.
  const std::string help = "mirvex: note: for the options, run: mirvex --help\n";
  const Case cases[] = {
      {{"-ip", "notes.89t", "-o", "/dev/stdout"},
       notes,
       from_variable + "stdout\n" + to_pc_progress,
       0},
      {{"-ip", "notes.89t", "-o", "/dev/fd/1"}, notes, from_variable + "1\n" + to_pc_progress, 0},
      {{"-ip", "notes.89t", "-o", "/proc/self/fd/1"},
       notes,
       from_variable + "1\n" + to_pc_progress,
       0},
      {{"-ic", "notes.txt", "-o", "/dev/stdout"},
       variable,
       banner + "Converting from notes.txt to stdout\n" + to_calc_progress,
       0},
      // A failure is a message like any other.
      {{"-ic", "notes.txt", "-o", "/dev/stdout", "-p", "99"},
       "",
       banner + "Converting from notes.txt to stdout\n" + "  Files opened\n" +
           "  Determined length of text\n" +
           "  position can not be greater than the length of the text:   14\n" +
           "mirvex: note: no fix was found that converts this text\n",
       12},
      // An input that does not open, with the output named to its right: the
      // messages of a run on standard output's own file, past an option and
      // its value, and past an -o that is the value of -v; the reason follows.
      {{"-ic", "missing.txt", "-o", "/dev/stdout"}, "", banner + not_found + missing_why, 1},
      {{"-ic", "missing.txt", "-p", "3", "-o", "/dev/stdout"},
       "",
       banner + not_found + missing_why,
       1},
      {{"-ic", "missing.txt", "-v", "-o", "-o", "/dev/stdout"},
       "",
       banner + not_found + missing_why,
       1},
      // A command line refused in itself still names its output, wherever
      // -o stands: its messages go to standard error too, none into the data.
      {{"-ic", "missing.txt", "-p", "0", "-o", "/dev/stdout"},
       "",
       banner + not_found + missing_why,
       1},
      {{"-ic", "notes.txt", "-x", "-o", "/dev/stdout"}, "", banner + bad_option("-x") + help, 5},
      {{"-o", "/dev/stdout"}, "", banner + "  You must specify an input file\n" + help, 7},
      {{"-o", "/dev/stdout", "-ic", "notes.txt", "-v", "toolongname"},
       "",
       banner + "  Bad variable name\n" +
           "mirvex: the variable name 'toolongname' is longer than 8 characters\n" +
           "mirvex: note: the calculator takes the variable name 'toolongn': mirvex -o /dev/stdout "
           "-ic notes.txt -v toolongn\n",
       9},
      {{"-o", "/dev/stdout", "-ip", "notes.89t", "-v", "x"},
       "",
       banner + "  Options invalid when converting to PC text file: -d, -p, -f, and -v\n" +
           "mirvex: note: without -v, it converts: mirvex -o /dev/stdout -ip notes.89t\n",
       6},
      {{"-o", "/dev/stdout", "-ic", "notes.txt", "-p", "0"},
       "",
       banner + "  Bad position (must be between 1 and 65510)\n" + help,
       11},
      {{"-o", "/dev/stdout", "-8", "-9", "-ic", "notes.txt"},
       "",
       banner + bad_option("-9") +
           "mirvex: note: -8 and -9 both name the model: give one of them\n",
       5},
      // A repeated -o is a bad option; the first one names the output.
      {{"-ic", "notes.txt", "-o", "/dev/stdout", "-o", "elsewhere.89t"},
       "",
       banner + bad_option("-o") + "mirvex: note: -o is given twice: give it once\n",
       5},
      // An -o that is the value of another option names nothing.
      {{"-ic", "notes.txt", "-v", "-o", "-x", "/dev/stdout"}, banner + bad_option("-x"), help, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    dir.write("notes.txt", notes);
    dir.write("notes.89t", variable);
    const auto before = dir.entries();
    const Outcome run = run_mirvex(c.args, "y", dir.path());
    EXPECT_EQ(run.out, c.data);
    EXPECT_EQ(run.err, c.messages);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.entries(), before);
  }
}

// Standard output redirected to a file: the data is written there in
// place, after what the file held, and the file is not replaced.
TEST(PipesByName, StandardOutputThatIsAFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  TempDir dir;
  dir.write("notes.89t", notes_variable());
  dir.write("log.txt", "earlier\n");
  const fs::path log = dir / "log.txt";
  const ChildSetup append_to_log = [&log] {
    const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(125);
  };
  const Outcome run =
      run_mirvex({"-ip", "notes.89t", "-o", "/dev/stdout"}, "", dir.path(), append_to_log);
  EXPECT_EQ(run.err, banner + "Converting from notes.89t to stdout\n" + to_pc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("log.txt"), "earlier\n" + notes);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"log.txt", "notes.89t"}));
}

// Pipes, sockets, FIFOs and terminals, reached by any path, are written in
// place. None of them is asked about: the keys that would answer belong to
// the reader of the data.
TEST(PipesByName, OtherChannelsAreWrittenInPlaceWithoutAQuestion) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  enum class Channel { pipe, socket, fifo, terminal };
  struct Case {
    const char* why;
    Channel channel;
    std::string path;  // relative to the test's directory when not absolute
  };
  const Case cases[] = {
      {"a pipe as /dev/fd/3", Channel::pipe, "/dev/fd/3"},
      {"a pipe as /proc/self/fd/3", Channel::pipe, "/proc/self/fd/3"},
      {"a socket as /dev/fd/3", Channel::socket, "/dev/fd/3"},
      {"a socket as /proc/self/fd/3", Channel::socket, "/proc/self/fd/3"},
      {"a named FIFO", Channel::fifo, "data.fifo"},
      {"a link to a named FIFO", Channel::fifo, "link"},
      {"a terminal", Channel::terminal, ""},
  };
  const std::string variable = notes_variable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.89t", variable);
    int ends[2] = {-1, -1};  // read, write
    std::string path = c.path;
    int terminal = -1;
    switch (c.channel) {
      case Channel::pipe: ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0); break;
      case Channel::socket:
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        break;
      case Channel::fifo:
        ASSERT_EQ(mkfifo((dir / "data.fifo").c_str(), 0600), 0);
        fs::create_symlink("data.fifo", dir / "link");
        ends[0] = open((dir / "data.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        break;
      case Channel::terminal: {
        ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(ends[0], 0);
        ASSERT_EQ(grantpt(ends[0]), 0);
        ASSERT_EQ(unlockpt(ends[0]), 0);
        path = ptsname(ends[0]);
        // Held open in raw mode, so the bytes arrive as they were written.
        terminal = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        ASSERT_EQ(tcgetattr(terminal, &raw), 0);
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(terminal, TCSANOW, &raw), 0);
        break;
      }
    }
    ASSERT_GE(ends[0], 0);
    const int write_end = ends[1];
    const ChildSetup give_fd3 = [write_end] {
      if (write_end >= 0 && dup2(write_end, 3) < 0) _exit(125);
    };
    const auto before = dir.entries();
    const Outcome run = run_mirvex({"-ip", "notes.89t", "-o", path}, "", dir.path(), give_fd3);
    if (ends[1] >= 0) close(ends[1]);
    if (terminal >= 0) close(terminal);
    EXPECT_EQ(run.out, banner + "Converting from notes.89t to " +
                           std::string(fs::path(path).filename()) + "\n" + to_pc_progress);
    EXPECT_EQ(run.status, 0);
    if (c.channel == Channel::terminal || c.channel == Channel::fifo) {
      // Nothing more will be written; read what is there without waiting.
      fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    EXPECT_EQ(drain(ends[0]), notes);
    close(ends[0]);
    EXPECT_EQ(dir.entries(), before);
  }
}

// Past the file-size limit a write fails like any other (SIGXFSZ does not
// end the run): status 3, and the old file and the directory as they were.
TEST(FileSizeLimit, RunEndsWithStatus3AndNoDebris) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX limits";
  struct Case {
    std::vector<std::string> args;
    std::string input_name;
    std::string input;
    std::string output_name;
    std::string progress;
  };
  std::string big_variable(varfile::text_offset + 1, 'h');
  for (int i = 0; i < 200; ++i) big_variable += "a line of text\r ";
  const Case cases[] = {
      {{"-ic", "big.txt"}, "big.txt", std::string(5000, 'x'), "big.89t", to_calc_before_writing},
      {{"-ip", "big.89t"}, "big.89t", big_variable, "big.txt", to_pc_before_writing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    dir.write(c.input_name, c.input);
    dir.write(c.output_name, "old");
    const auto before = dir.entries();
    const ChildSetup one_kilobyte = [] {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 1024;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    };
    const Outcome run = run_mirvex(c.args, "y", dir.path(), one_kilobyte);
    EXPECT_EQ(run.out, banner + "Converting from " + c.input_name + " to " + c.output_name + "\n" +
                           question + "y\n" + c.progress + create_error);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(dir.read(c.output_name), "old");
    EXPECT_EQ(dir.entries(), before);
  }
}

// A standard output whose reader has gone ends nothing: the conversion
// runs, the messages are lost, and the status is the conversion's.
TEST(ClosedStandardOutput, StatusIsTheConversions) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX signals";
  struct Case {
    std::vector<std::string> args;
    int status;
    bool written;
  };
  const Case cases[] = {
      {{"-ic", "notes.txt"}, 0, true},
      {{"-ic", "missing.txt"}, 1, false},
      {{"-ic", "notes.txt", "-o", "/dev/stdout"}, 3, false},  // the data has nowhere to go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    dir.write("notes.txt", notes);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const int write_end = ends[1];
    const ChildSetup reader_gone = [write_end] {
      if (dup2(write_end, STDOUT_FILENO) < 0) _exit(125);
    };
    const Outcome run = run_mirvex(c.args, "", dir.path(), reader_gone);
    close(ends[1]);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(fs::exists(dir / "notes.89t"), c.written);
    if (c.written) {
      EXPECT_EQ(dir.read("notes.89t"), notes_variable());
    }
    EXPECT_EQ(dir.entries().size(), c.written ? 2u : 1u);
  }
}

// Each line reaches a log at once, so a run that a signal ends shows how
// far it got; SIGTERM removes the temporary file and leaves an existing
// output as it was.
TEST(InterruptedRuns, SigtermRemovesTheTemporaryFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX signals and FIFOs";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an existing output" : "a new output");
    TempDir dir;
    StalledInput input(dir);
    if (existing) dir.write("notes.89t", "old");
    const auto before = dir.entries();
    RunningProgram run({"-ic", "notes.txt"}, existing ? "y" : "", dir.path());
    const std::string shown =
        converting_notes + (existing ? question + "y\n" : "") + "  Files opened\n";
    EXPECT_TRUE(run.read_until(shown)) << run.out();
    EXPECT_EQ(temporary_files(dir), 1u);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 128 + SIGTERM);
    EXPECT_EQ(run.out(), shown);
    EXPECT_EQ(dir.entries(), before);
    if (existing) {
      EXPECT_EQ(dir.read("notes.89t"), "old");
    }
  }
}

// The temporary file cannot be renamed over the target, which has turned
// into a directory that holds a file: the run fails, and leaves nothing.
TEST(InterruptedRuns, FailedRenameLeavesNoTemporaryFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX FIFOs";
  TempDir dir;
  StalledInput input(dir);
  RunningProgram run({"-ic", "notes.txt"}, "", dir.path());
  EXPECT_TRUE(run.read_until(converting_notes + "  Files opened\n")) << run.out();
  fs::create_directories(dir / "notes.89t/inside");
  input.finish(notes);
  EXPECT_EQ(run.wait(), 3);
  EXPECT_EQ(run.out(), converting_notes + to_calc_before_writing + create_error);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"notes.89t", "notes.txt"}));
  EXPECT_TRUE(fs::exists(dir / "notes.89t/inside"));
}

// What the watchers of a directory see (inotify): the events on each of its
// entries since the watch began, by name.
class WatchedDirectory {
 public:
  explicit WatchedDirectory(const fs::path& directory)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, directory.c_str(), IN_ALL_EVENTS) < 0) std::abort();
  }
  ~WatchedDirectory() { close(fd_); }
  WatchedDirectory(const WatchedDirectory&) = delete;
  WatchedDirectory& operator=(const WatchedDirectory&) = delete;

  // Every kind of event seen on each name, as one mask.
  std::map<std::string, std::uint32_t> seen() {
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got = 0;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
      for (const char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        seen_[event->len > 0 ? event->name : ""] |= event->mask;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen_;
  }

 private:
  int fd_;
  std::map<std::string, std::uint32_t> seen_;
};

// Watchers of a directory (a sync client, a build tool) see a file opened
// for writing only once the overwrite question is answered y: a no leaves
// the directory without a write, a new file or even an open for writing,
// also where a link leads there.
TEST(TheQuestion, NothingIsOpenedForWritingBeforeItIsAnswered) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "inotify";
  struct Case {
    const char* why;
    std::string answer;
    bool through_link;  // -o notes.89t, a link to kept/notes.89t; else -o kept/notes.89t
  };
  const Case cases[] = {
      {"no", "n", false},
      {"no, for a file reached through a link", "n", true},
      {"yes", "y", false},  // the watch sees the writes it is there to see
  };
  constexpr std::uint32_t writes = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_ATTRIB | IN_MOVED_TO;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", notes);
    fs::create_directory(dir / "kept");
    dir.write("kept/notes.89t", "old");
    if (c.through_link) fs::create_symlink("kept/notes.89t", dir / "notes.89t");
    WatchedDirectory watched(dir / "kept");
    const Outcome run =
        run_mirvex({"-ic", "notes.txt", "-o", c.through_link ? "notes.89t" : "kept/notes.89t"},
                   c.answer, dir.path());
    std::uint32_t written = 0;
    for (const auto& [name, events] : watched.seen()) written |= events & writes;
    const bool yes = c.answer == "y";
    EXPECT_EQ(written != 0, yes) << std::hex << written;
    EXPECT_EQ(run.status, yes ? 0 : 3);
    EXPECT_EQ(dir.read("kept/notes.89t"), yes ? notes_variable() : "old");
  }
}

// Runs with standard input a pipe that is given bytes (a pattern of y and
// line feeds, as yes writes), or that never ends when bytes is 0.
ChildSetup piped_bytes(std::uint64_t bytes) {
  return [bytes] {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    if (fork() == 0) {
      // The writer holds nothing of the test's; it ends when the reader has
      // gone, or when it has given all.
      for (int fd = 0; fd < 3; ++fd) close(fd);
      close(ends[0]);
      char block[64 * 1024];
      for (std::size_t at = 0; at < sizeof block; ++at) block[at] = at % 2 == 0 ? 'y' : '\n';
      for (std::uint64_t left = bytes; bytes == 0 || left > 0;) {
        const std::size_t size = bytes == 0 || left > sizeof block ? sizeof block : left;
        if (write(ends[1], block, size) != static_cast<ssize_t>(size)) _exit(0);
        left -= bytes == 0 ? 0 : size;
      }
      _exit(0);
    }
    if (dup2(ends[0], STDIN_FILENO) < 0) _exit(125);
    close(ends[0]);
    close(ends[1]);
  };
}

// What is no regular file may never end (yes | mirvex -ip /dev/stdin): it
// is read no further than one byte beyond the longest variable or group
// file, and the run then fails with status 1 and leaves nothing. As long
// as that file, it converts as any input does.
TEST(StreamInputs, StopOneByteBeyondTheLongestFile) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX device names";
  struct Case {
    const char* why;
    std::uint64_t bytes;  // 0: without an end
    int status;
  };
  const Case cases[] = {
      {"as long as the longest file", varfile::longest_file, 0},
      {"one byte longer", varfile::longest_file + 1, 1},
      {"without an end", 0, 1},
  };
  const std::string head = banner + "Converting from stdin to out.txt\n" + to_pc_before_writing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    const Outcome run =
        run_mirvex({"-ip", "/dev/stdin", "-o", "out.txt"}, "", dir.path(), piped_bytes(c.bytes));
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.out, head + "  Done\n");
      EXPECT_EQ(fs::file_size(dir / "out.txt"), c.bytes - varfile::TextDecoder::skipped_size);
    } else {
      EXPECT_EQ(run.out, head + not_found);
      EXPECT_EQ(run.err, "mirvex: '/dev/stdin' is longer than any variable or group file\n");
      EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    }
  }
}

// A drive letter of Wine's, mapped to a directory for as long as it lives.
class MappedDrive {
 public:
  explicit MappedDrive(const fs::path& root) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') return;
    for (char letter = 'm'; letter < 'y'; ++letter) {
      const fs::path device = fs::path(prefix) / "dosdevices" / (std::string(1, letter) + ":");
      std::error_code error;
      fs::create_symlink(root, device, error);
      if (!error) {
        device_ = device;
        letter_ = static_cast<char>(std::toupper(letter));
        return;
      }
    }
  }
  ~MappedDrive() {
    std::error_code ignored;
    if (!device_.empty()) fs::remove(device_, ignored);
  }
  MappedDrive(const MappedDrive&) = delete;
  MappedDrive& operator=(const MappedDrive&) = delete;
  // The drive's letter, or 0 when none could be mapped.
  [[nodiscard]] char letter() const { return letter_; }

 private:
  fs::path device_;
  char letter_ = 0;
};

// M:NEW.89t names NEW.89t in the current directory of drive M:, not in its
// root: the temporary file goes beside the target. The run stalls on its
// input while the test looks where the temporary file is.
TEST(DriveRelativeNames, TemporaryFileBesideTheTarget) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "drive letters";
  TempDir root;
  fs::create_directory(root / "sub");
  const MappedDrive drive(root.path());
  if (drive.letter() == 0) GTEST_SKIP() << "no Wine drive letter can be mapped ($WINEPREFIX)";
  // Wine shows the current directory through the deepest drive: M:\sub.
  const fs::path sub = root / "sub";
  ASSERT_EQ(mkfifo((sub / "notes.txt").c_str(), 0600), 0);
  const int writer = open((sub / "notes.txt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string output = std::string(1, drive.letter()) + ":NEW.89t";
  RunningProgram run({"-ic", "notes.txt", "-o", output}, "", sub);
  EXPECT_TRUE(run.read_until("  Files opened\n")) << run.out();
  const auto temporaries_in = [](const fs::path& directory) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(directory))
      count += entry.path().filename().string().starts_with(".mirvex-") ? 1 : 0;
    return count;
  };
  EXPECT_EQ(temporaries_in(sub), 1u);
  EXPECT_EQ(temporaries_in(root.path()), 0u);
  ASSERT_EQ(write(writer, notes.data(), notes.size()), static_cast<ssize_t>(notes.size()));
  close(writer);
  EXPECT_EQ(run.wait(), 0);
  EXPECT_EQ(run.out(), banner + "Converting from notes.txt to NEW.89t\n" + to_calc_progress);
  EXPECT_EQ(read_file(sub / "NEW.89t"), notes_variable());
  EXPECT_EQ(root.entries(), std::vector<std::string>{"sub"});
}

}  // namespace
