// Black-box tests of what the program does to the files around it: the
// input is never overwritten, failures leave the disk as it was, links,
// devices and permissions are respected.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support::cli;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

// The input itself, however it is named, is never the output.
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
                             fs::path(output).filename().string() + "\n" + question + "y\n" +
                             create_error);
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
       head + "full\n" + question + "y\n" +
           "  Files opened\n  Determined length of text\n  Wrote header\n  Copyed text\n" +
           create_error},
      {{"-ip", "notes.txt", "-o", "/dev/full"},
       "y",
       head + "full\n" + question + "y\n" +
           "  Files opened\n  Moved to start of text\n  Dumping text to file\n" + create_error},
      {{"-ic", "notes.txt", "-o", "nodir/x.89t"}, "", head + "x.89t\n" + create_error},
      {{"-ic", "notes.txt", "-o", ""}, "", head + "\n" + create_error},
      {{"-ic", "notes.txt", "-o"}, "", head + "\n" + create_error},
      {{"-ic", "notes.txt", "-o", "adir"}, "y", head + "adir\n" + question + "y\n" + create_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TempDir dir;
    // 91 bytes of header and a text, so that -ip has something to write.
    dir.write("notes.txt", std::string(91, 'h') + "text\r x");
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
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", "/dev/null"}, "y", dir.path());
  EXPECT_EQ(run.out,
            banner + "Converting from notes.txt to null\n" + question + "y\n" + to_calc_progress);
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
  EXPECT_EQ(dir.read("real.89t").size(), notes.size() + 95);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.89t", "notes.txt", "real.89t"}));
}

// POSIX permissions and links to files not there yet.
TEST(OutputSafety, PermissionsKeptAndDanglingLinksFollowed) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX file modes and links";
  TempDir dir;
  dir.write("notes.txt", notes);
  dir.write("real.89t", "old");
  fs::permissions(dir / "real.89t",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "real.89t"}, "y", dir.path()).status, 0);
  EXPECT_EQ(dir.read("real.89t").size(), notes.size() + 95);
  EXPECT_EQ(fs::status(dir / "real.89t").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A link to a file not there yet creates it, and the link stays.
  fs::create_symlink("new.89t", dir / "dangling.89t");
  EXPECT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "dangling.89t"}, "", dir.path()).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.89t"));
  EXPECT_EQ(dir.read("new.89t").size(), notes.size() + 95);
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

}  // namespace
