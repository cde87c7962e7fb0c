#include "cmdline.hpp"

#include <gtest/gtest.h>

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

}  // namespace
