#include "cmdline.hpp"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(cmdline::parse_position(c.value), c.position);
  }
}

// Names of calculator bytes: letters of its set, digits and _, no digit first.
TEST(CalculatorTakesName, LettersDigitsAndUnderscoreNoDigitFirst) {
  const struct {
    std::string_view name;
    bool taken;
  } cases[] = {
      {"a", true},        {"Z9_", true},
      {"_x", true},       {"\x80\x94", true},  // alpha and omega, the first and last Greek letters
      {"\xC0\xFF", true},                      // A grave and y diaeresis
      {"", false},                             // no name
      {"9a", false},                           // a digit first
      {"0", false},       {"a b", false},      // a blank
      {"a-b", false},     {"a.b", false},
      {"x\x95", false},                   // the exponent E, after omega: no letter
      {"x\xD7", false},                   // the sign for times
      {"x\xF7", false},                   // the sign for division
      {"x\xBF", false},                   // the inverted question mark, before A grave
      {"x\x7F", false},   {"x@", false},  // before A
      {"x[", false},                      // after Z
      {"x`", false},                      // before a
      {"x{", false},                      // after z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cmdline::calculator_takes_name(c.name), c.taken);
  }
}

}  // namespace
