// The file layer's test of sameness: a device and an inode, never the
// inode alone.
#include <gtest/gtest.h>

#include "files.hpp"

namespace {

TEST(FileId, SameInodeOnAnotherDeviceIsAnotherFile) {
  struct Case {
    const char* why;
    files::FileId a;
    files::FileId b;
    bool same;
  };
  const Case cases[] = {
      {"the same device and inode", {2049, 131}, {2049, 131}, true},
      {"two file systems that gave a file the same inode number", {2049, 131}, {45, 131}, false},
      {"one file system, two files", {2049, 131}, {2049, 132}, false},
      // Device numbers beyond 32 bits, as some file systems give.
      {"devices that differ above the low 32 bits", {0x100000801, 7}, {0x801, 7}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.a == c.b, c.same);
  }
}

}  // namespace
