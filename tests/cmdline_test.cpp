#include "cmdline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The position as the command line reads it: the value of -p.
std::optional<std::uint16_t> position_of(std::string_view value) {
  const std::string_view args[] = {"-ic", "notes.txt", "-p", value};
  const auto parsed = cmdline::parse(args, [](const std::string&) { return true; });
  if (parsed.result.status == Status::bad_position) return std::nullopt;
  EXPECT_TRUE(parsed.result.ok());
  return parsed.settings.position;
}

TEST(ParsePosition, FollowsItsRulesInOrder) {
  struct Case {
    std::string_view value;
    std::optional<std::uint16_t> position;
  };
  const Case cases[] = {
      {"1", 1},       {"0", {}},        {"", {}},      {"a1", {}},       {"12ab", 12},
      {"66", 66},     {"6999", 6999},   {"00001", 1},  {"65510", 65510}, {"65511", {}},
      {"65535", {}},  {"65536", {}},    {"65540", {}}, {"65600", {}},    {"66000", {}},
      {"70000", {}},  {"59999", 59999}, {"6abcd", {}}, {"1abcd", 1},     {"123456", {}},
      {"000000", {}}, {"0abc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(position_of(c.value), c.position);
  }
}

// Under -u a name is cut at a number of characters as the calculator counts
// them (x-bar is one), never inside a character; a byte that is not UTF-8
// counts as one of its own.
TEST(ShortName, CutsUtf8NamesBetweenCharacters) {
  std::string bars;  // fifteen x-bars, three bytes each
  for (int i = 0; i < 15; ++i) bars += "x\xCC\x85";
  struct Case {
    const char* why;
    std::string spec;
    std::string shown;
  };
  const Case cases[] = {
      {"thirteen x-bars", "dir/" + bars, bars.substr(0, 13 * 3)},
      {"a bad byte first: the e-acute at the end stays whole",
       "\xFF"
       "bcdefghijkl\xC3\xA9z",
       "\xFF"
       "bcdefghijkl\xC3\xA9"},
      {"a short name", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(cmdline::short_name(c.spec, true), c.shown);
  }
  EXPECT_EQ(cmdline::short_name("dir/" + bars, false), bars.substr(0, 13));
}

TEST(Parse, Utf8NamesAreCutAtEightCharactersBeforeTheyAreChecked) {
  std::string bars;  // nine x-bars
  for (int i = 0; i < 9; ++i) bars += "x\xCC\x85";
  std::string e78;  // 78 e-acutes, 156 bytes
  for (int i = 0; i < 78; ++i) e78 += "\xC3\xA9";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    Status status;
    std::string varname;    // on the calculator
    std::string filename2;  // derived
  };
  const Case cases[] = {
      {"a bad byte after the eighth character does not matter",
       {"-ic", "abcdefgh\xFF.txt", "-u"},
       Status::ok,
       "abcdefgh",
       "abcdefgh.89t"},
      {"an x-bar as the eighth character",
       {"-ic", "abcdefgx\xCC\x85yz.txt", "-u"},
       Status::ok,
       "abcdefg\x9A",
       "abcdefgx\xCC\x85.89t"},
      {"-ip names its output after eight x-bars",
       {"-ip", bars + ".89t", "-u"},
       Status::ok,
       bars.substr(0, 8 * 3),
       bars.substr(0, 8 * 3) + ".txt"},
      {"-u counts the 78 characters of a file spec",
       {"-ic", e78, "-u", "-v", "v"},
       Status::ok,
       "v",
       "v.89t"},
      {"79 characters are too many",
       {"-ic", e78 + "z", "-u", "-v", "v"},
       Status::spec_too_long,
       "",
       ""},
      {"without -u the limit counts bytes", {"-ic", e78, "-v", "v"}, Status::spec_too_long, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<std::string_view> args(c.args.begin(), c.args.end());
    const cmdline::Parsed parsed = cmdline::parse(args, [](const std::string&) { return true; });
    EXPECT_EQ(parsed.result.status, c.status);
    if (c.status != Status::ok) continue;
    EXPECT_EQ(parsed.settings.varname, c.varname);
    EXPECT_EQ(parsed.settings.filename2, c.filename2);
  }
}

}  // namespace
