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
      // Names that only look like one.
      {"com0", std::nullopt},
      {"com10", std::nullopt},
      {"lpt", std::nullopt},
      {"nully.89t", std::nullopt},
      {"xnul", std::nullopt},
      {"nul\\notes.txt", std::nullopt},
      {" nul", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(devices::device_named(c.path), c.device);
  }
}

}  // namespace
