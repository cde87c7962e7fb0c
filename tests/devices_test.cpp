#include "devices.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The device a path's last component names, up to its first dot; and the
// one it reaches through a name that reads as a file's, which an output
// on Windows must not take. The device's own name is no file's, and a
// file's name no device's.
TEST(Devices, TheLastComponentUpToItsFirstDot) {
  struct Case {
    std::string path;
    std::optional<std::string> named;
    std::optional<std::string> behind_file_name;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {"nul", "NUL", none},
      {"NUL", "NUL", none},
      {"NUL.89t", "NUL", "NUL"},
      {"con.", "CON", "CON"},
      {"Aux..", "AUX", "AUX"},
      {"prn  ", "PRN", "PRN"},
      {"prn .txt", "PRN", "PRN"},
      {"notes\\com1.89t", "COM1", "COM1"},
      {"c:\\out\\Com7", "COM7", none},
      {"c:lpt9", "LPT9", none},
      {"out/lPt3.tar.gz", "LPT3", "LPT3"},
      // Windows takes the superscripts for digits.
      {"com\xC2\xB9.txt", "COM\xC2\xB9", "COM\xC2\xB9"},
      {"LPT\xC2\xB3", "LPT\xC2\xB3", none},
      // Names that only look like one.
      {"com0", none, none},
      {"com10", none, none},
      {"com\xC2\xB4", none, none},
      {"com\xC2\xB9\xC2\xB9", none, none},
      {"lpt", none, none},
      {"nully.89t", none, none},
      {"xnul", none, none},
      {"nul\\notes.txt", none, none},
      {" nul", none, none},
      {"notes.89t", none, none},
      {"", none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(devices::device_named(c.path), c.named);
    EXPECT_EQ(devices::device_behind_file_name(c.path), c.behind_file_name);
  }
}

}  // namespace
