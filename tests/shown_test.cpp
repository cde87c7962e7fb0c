#include "shown.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// C0, DEL and the C1 characters in UTF-8 are '?'; every other byte stays.
TEST(ShownSafely, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"notes.txt", "notes.txt"},
      {"caf\xC3\xA9 \xCF\x80.txt", "caf\xC3\xA9 \xCF\x80.txt"},
      {std::string("a\0b", 3), "a?b"},
      {"\x1B]0;t\x07\r\n\t\x1F\x7F",
       "?]0;t?"
       "?????"},
      {" ~", " ~"},
      // U+009B, CSI: one character, one '?'.
      {"c\xC2\x9B"
       "2J",
       "c?2J"},
      // The first and last C1, and the first character after them.
      {"c\xC2\x80\xC2\x9F\xC2\xA0", "c??\xC2\xA0"},
      // A lead byte without its second byte, and lone bytes 0x80 to 0x9F,
      // which a code page's letters are (Windows-1252's € and ›).
      {"\xC2", "\xC2"},
      {"\x80\x9B", "\x80\x9B"},
      {"\xE2\x82\xAC \x9B", "\xE2\x82\xAC \x9B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(shown::safely(c.name), c.shown);
    EXPECT_EQ(shown::has_control(c.name), c.shown != c.name);
  }
}

}  // namespace
