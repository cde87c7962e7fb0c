#include "devices.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Devices, TheLastComponentUpToItsFirstDot) {
  struct Case {
    std::string path;
    std::optional<std::string> device;
  };
  const Case cases[] = {
      {"nul", "NUL"},
      {"NUL.89t", "NUL"},
      {"con.", "CON"},
      {"Aux..", "AUX"},
      {"prn  ", "PRN"},
      {"prn .txt", "PRN"},
      {"notes\\com1.89t", "COM1"},
      {"c:lpt9", "LPT9"},
      {"out/lPt3.tar.gz", "LPT3"},
      // Windows takes the superscripts for digits.
      {"com\xC2\xB9.txt", "COM\xC2\xB9"},
      {"LPT\xC2\xB3", "LPT\xC2\xB3"},
      // Names that only look like one.
      {"com0", std::nullopt},
      {"com10", std::nullopt},
      {"lpt", std::nullopt},
      {"nully.89t", std::nullopt},
      {"xnul", std::nullopt},
      {"nul\\notes.txt", std::nullopt},
      {" nul", std::nullopt},
      {"com\xC2\xB4", std::nullopt},
      {"com\xC2\xB9\xC2\xB9", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(devices::device_named(c.path), c.device);
  }
}

// What is refused as an output on Windows: a device reached through a name
// that reads as a file's. The device's own name is no file's, and a file's
// name no device's.
TEST(Devices, BehindANameThatReadsAsAFiles) {
  struct Case {
    std::string path;
    std::optional<std::string> device;
  };
  const Case cases[] = {
      {"nul.89t", "NUL"},
      {"NUL.txt", "NUL"},
      {"con.", "CON"},
      {"aux ", "AUX"},
      {"prn .txt", "PRN"},
      {"c:\\out\\Com7.92t", "COM7"},
      {"lpt\xC2\xB2.v2t", "LPT\xC2\xB2"},
      {"NUL", std::nullopt},
      {"nul", std::nullopt},
      {"c:\\out\\con", std::nullopt},
      {"out/Lpt1", std::nullopt},
      {"com\xC2\xB9", std::nullopt},
      {"notes.89t", std::nullopt},
      {"nully.89t", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(devices::device_behind_file_name(c.path), c.device);
  }
}

}  // namespace
