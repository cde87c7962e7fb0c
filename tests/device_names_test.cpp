// Black-box tests of outputs named like Windows devices: on Windows a name
// such as nul.89t or con. reaches the device, where the text would vanish
// with "Done", so it is refused before anything is written; the device's
// own name (-o NUL) is written as /dev/null is. On POSIX they are files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"

namespace {

using namespace testing_support::cli;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using testing_support::testing_windows;

TEST(DeviceNames, RefusedOnWindowsThroughANameLikeAFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string output;  // as the message names it: as given, or derived
    std::string device;  // that Windows reaches through it
    bool to_pc = false;
  };
  const Case cases[] = {
      // Derived from the variable's name, in each model's extension.
      {{"-ic", "notes.txt", "-v", "nul"}, "nul.89t", "NUL"},
      {{"-ic", "notes.txt", "-v", "AUX", "-9"}, "AUX.92t", "AUX"},
      {{"-ic", "notes.txt", "-v", "Com1", "-P"}, "Com1.9xt", "COM1"},
      {{"-ic", "notes.txt", "-v", "lpT9", "-V"}, "lpT9.v2t", "LPT9"},
      // Given with -o: trailing dots and blanks, a dot within, both ways.
      {{"-ic", "notes.txt", "-o", "con."}, "con.", "CON"},
      {{"-ic", "notes.txt", "-o", "prn .89t"}, "prn .89t", "PRN"},
      {{"-ip", "notes.89t", "-o", "Nul.TXT"}, "Nul.TXT", "NUL", true},
      {{"-ip", "notes.89t", "-o", "out/aux.tar.txt"}, "out/aux.tar.txt", "AUX", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    std::filesystem::create_directory(dir / "out");
    dir.write("notes.txt", notes);
    ASSERT_EQ(run_mirvex({"-ic", "notes.txt", "-o", "notes.89t"}, "", dir.path()).status, 0);
    const std::vector<std::string> before = dir.entries();
    const Outcome run = run_mirvex(c.args, "", dir.path());
    const std::string converting_line = converting(
        c.to_pc ? "notes.89t" : "notes.txt", std::filesystem::path(c.output).filename().string());
    if (testing_windows()) {
      EXPECT_EQ(run.out, converting_line + create_error);
      EXPECT_EQ(run.err,
                "mirvex: '" + c.output + "' names the device " + c.device + ", not a file\n");
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(dir.entries(), before);  // no temporary file either
    } else {
      // Only a name on POSIX: the file is written.
      EXPECT_EQ(run.out, converting_line + (c.to_pc ? to_pc_progress : to_calc_progress));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(std::filesystem::is_regular_file(dir / c.output));
    }
  }
}

// A derived name reaches a device from -ip too: its input NUL reads as
// empty, and nul.txt is refused before the conversion begins.
TEST(DeviceNames, DerivedFromADevicesOwnNameOnWindows) {
  if (!testing_windows()) GTEST_SKIP() << "the input NUL is a Windows device";
  TempDir dir;
  const Outcome run = run_mirvex({"-ip", "nul"}, "", dir.path());
  EXPECT_EQ(run.out, converting("nul", "nul.txt") + create_error);
  EXPECT_EQ(run.err, "mirvex: 'nul.txt' names the device NUL, not a file\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// The device's own name is the device, as /dev/null is on POSIX: the text
// goes there, and no file is made. On POSIX NUL is a file's name.
TEST(DeviceNames, TheDevicesOwnNameIsWrittenInPlace) {
  for (const std::string name : {"NUL", "nul"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.write("notes.txt", notes);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-o", name}, "", dir.path());
    EXPECT_EQ(run.out, converting("notes.txt", name) + to_calc_progress);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    if (testing_windows())
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"notes.txt"});
    else
      EXPECT_EQ(dir.read(name).size(), notes.size() + varfile::overhead);
  }
}

}  // namespace
