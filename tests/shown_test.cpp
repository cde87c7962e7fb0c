/*
 * One table of names and UTF-8 flags checks both the shown form and the control test.
 */
#include "shown.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// C0 and DEL are '?', C1 too under -u; every other byte stays.
TEST(ShownSafely, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    // Holds a NUL: "a\0b" is given length 3, or it would end at a.
    std::string name;
    bool utf8;
    // One '?' per character: under utf8 the two bytes C2 9B become one.
    std::string shown;
  };
  const Case cases[] = {
      {"notes.txt", false, "notes.txt"},
      {"caf\xC3\xA9 \xCF\x80.txt", true, "caf\xC3\xA9 \xCF\x80.txt"},
      {std::string("a\0b", 3), false, "a?b"},
      {"\x1B]0;t\x07\r\n\t\x1F\x7F", false,
       "?]0;t?"
       "?????"},
      {" ~", false, " ~"},
      {"c\xC2\x9B"
       "2J",
       true, "c?2J"},
      {"c\xC2\x80\xC2\x9F\xC2\xA0", true, "c??\xC2\xA0"},
      {"c\xC2\x9B"
       "2J",
       false,
       "c\xC2\x9B"
       "2J"},
      {"\xC2", true, "\xC2"},
      {"\x80\x9B", true, "\x80\x9B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown::safely(c.name, c.utf8), c.shown);
    // The expected answer comes from the row: C2 9B gives true with utf8, false without.
    EXPECT_EQ(shown::has_control(c.name, c.utf8), c.shown != c.name);
  }
}

}  // namespace
