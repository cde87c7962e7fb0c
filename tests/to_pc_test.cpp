// Black-box tests of the conversion to the PC: the text given back from a
// variable file, large files and block edges, the round trip, and damaged
// files.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include "cli_fixtures.hpp"
#include "example_file.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

using namespace testing_support::cli;
namespace example = testing_support::example;

TEST(ToPc, GivesBackTheText) {
  const std::string& header = example::header;
  struct Case {
    const char* why;
    std::string file;
    std::string text;
  };
  const Case cases[] = {
      {"the three-line example", example::file, std::string(example::pc_text)},
      {"a CR before the terminator: nothing after it",
       header + std::string("\x20\x41\x0D\x00\xE0\x2D\x02", 7), "A\r\n"},
      {"91 bytes give an empty text", header + " ", ""},
      {"fewer than 91 bytes too", "short", ""},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("TEST.89t", c.file);
    const Outcome run = run_mirvex({"-ip", "TEST.89t"}, "", dir.path());
    EXPECT_EQ(run.out, banner + "Converting from TEST.89t to TEST.txt\n" + to_pc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("TEST.txt"), c.text);
  }
}

// A file far larger than any buffer streams through and comes back whole.
TEST(ToPc, LargeFilesStreamThrough) {
  std::string line = "a line of text that ends like a calculator line";
  std::string file(varfile::text_offset + 1, '*');
  std::string expected;
  for (int i = 0; i < 40000; ++i) {
    file += line + "\r ";
    expected += line + "\r\n";
  }
  file += std::string("\0\xE0\x12\x34", 4);
  TempDir dir;
  dir.write("big.89t", file);
  const Outcome run = run_mirvex({"-ip", "big.89t", "-o", "big.txt"}, "", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("big.txt"), expected);
}

// A line end where one read of the file stops and the next begins: the
// mark after the CR comes in the next block. The places are those of the
// 1 MiB blocks, read from the start of the file or of the text.
TEST(ToPc, LineEndsAtBlockEdgesKeepTheirLineFeed) {
  for (std::size_t cr_at : {1048575u, 1048576u, 1048665u, 1048666u, 1048667u}) {
    SCOPED_TRACE(cr_at);
    const std::string before(cr_at - (varfile::text_offset + 1), 'x');
    TempDir dir;
    dir.write("edge.89t", std::string(varfile::text_offset + 1, '*') + before + "\r next" +
                              std::string("\0\xE0", 2));
    const Outcome run = run_mirvex({"-ip", "edge.89t", "-o", "edge.txt"}, "", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("edge.txt"), before + "\r\nnext");
  }
}

TEST(RoundTrip, TextComesBackThroughBothDirections) {
  TempDir dir;
  const std::string text = "first\r\nsecond\rthird\r\n\r\n\x80\xFF\ttab\r\n";
  dir.write("round.txt", text);
  ASSERT_EQ(run_mirvex({"-ic", "round.txt", "-P"}, "", dir.path()).status, 0);
  ASSERT_EQ(run_mirvex({"-ip", "round.9xt", "-o", "back.txt"}, "", dir.path()).status, 0);
  EXPECT_EQ(dir.read("back.txt"), "first\r\nsecond\r\nthird\r\n\r\n\x80\xFF\ttab\r\n");
}

// Truncated and damaged variable files read back without a crash.
TEST(Robustness, TruncatedAndRandomVariableFiles) {
  TempDir dir;
  dir.write("notes.txt", "first line\r\nsecond\rthird\r\n");
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  const std::string whole = dir.read("notes.89t");
  std::mt19937 random(7);
  for (int run = 0; run < 60; ++run) {
    std::string file = whole.substr(0, random() % (whole.size() + 1));
    if (run % 2 == 1) {
      for (char& c : file)
        if (random() % 8 == 0) c = static_cast<char>(random() % 256);
    }
    SCOPED_TRACE(run);
    dir.write("damaged.89t", file);
    const bool asked = fs::exists(dir / "out.txt");
    const Outcome outcome = run_mirvex({"-ip", "damaged.89t", "-o", "out.txt"}, "y", dir.path());
    EXPECT_EQ(outcome.out, banner + "Converting from damaged.89t to out.txt\n" +
                               (asked ? question + "y\n" : "") + to_pc_progress);
    EXPECT_EQ(outcome.status, 0);
    const std::string text = dir.read("out.txt");
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const auto expected =
        varfile::decode(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    EXPECT_EQ(text, std::string(expected.begin(), expected.end()));
  }
}

}  // namespace
