#include "editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "description_fixtures.hpp"

namespace {

using editor::DescriptionEditor;
using testing_support::KeyCase;
using testing_support::letters45;
using testing_support::padded;

const std::string back9(9, '\b');
const std::string back10(10, '\b');

// Feeds the keys until the editor is done; returns the description.
std::string type(std::string_view keys, bool utf8 = false) {
  DescriptionEditor editor(utf8);
  for (char key : keys) {
    if (editor.done()) break;
    editor.key(static_cast<std::uint8_t>(key));
  }
  return editor.description();
}

TEST(Editor, KeysMakeTheDescription) {
  const KeyCase cases[] = {
      {"Enter at once", "\r", padded("")},
      {"Hello", "Hello\r", padded("Hello")},
      {"the blank is ignored", "My File\r", padded("MyFile")},
      {"'!' to '\\'' are ignored, '(' is taken", "!\"#$%&'(\r", padded("(")},
      {"control codes are ignored", "\x01\x07\x0A\x09x\r", padded("x")},
      {"45 keys: the 45th takes the 40th place", letters45 + "\r",
       letters45.substr(0, 39) + letters45.back()},
      {"backspace at the start is ignored", "\bA\r", padded("A")},
      {"backspace takes back the last character", "ABC\bD\r", padded("ABD")},
      {"backspace after 40 drops the 40th", letters45.substr(0, 40) + "\bZ\r",
       letters45.substr(0, 39) + "Z"},
      {"Escape ends and keeps the text", "ABC\x1B", padded("ABC")},
      {"nothing after the end is taken", "AB\rCD", padded("AB")},
      {"an extended key's code above 0x27 is a character", std::string("A\0\x48\r", 4),
       padded("AH")},
      {"an extended key's code below 0x28 is ignored", std::string("A\0\x0F\r", 4), padded("A")},
      {"bytes above 0x7F are characters", "\x80\xFF\r", padded("\x80\xFF")},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(type(c.keys), c.description);
  }
}

// In UTF-8 mode a character's bytes are one key, stored as the calculator
// character that it composes to with the marks typed after it.
TEST(Editor, Utf8KeysMakeTheDescription) {
  const KeyCase cases[] = {
      {"a character of two bytes", "caf\xC3\xA9\r", padded("caf\xE9")},
      {"e and U+0301 compose", "cafe\xCC\x81\r", padded("caf\xE9")},
      {"A and a ring, and the Angstrom sign", "A\xCC\x8A\xE2\x84\xAB\r", padded("\xC5\xC5")},
      {"x with an overline or a macron; y-bar in one", "x\xCC\x85x\xCC\x84\xC8\xB3\r",
       padded("\x9A\x9A\x9B")},
      {"a mark that makes no calculator character is ignored", "a\xCC\x8C\r", padded("a")},
      {"and so is one with nothing before it", "\xCC\x81Z\r", padded("Z")},
      {"a character the calculator lacks is ignored", "\xE2\x98\x83ok\r", padded("ok")},
      {"a character cut short is dropped, the key after it taken",
       "\xC3"
       "A\xE2\x98\r",
       padded("A")},
      {"a continuation byte alone is ignored",
       "\x80"
       "b\r",
       padded("b")},
      {"a scan code is a key, not a lead byte", std::string("a\0\x85\r", 4), padded("a\x85")},
      {"beyond the Basic Multilingual Plane", "\xF0\x9D\x96\xA4\r", padded("\x95")},
      {"the 41st character takes the 40th place, and composes there",
       letters45.substr(0, 40) + "e\xCC\x81\r", letters45.substr(0, 39) + "\xE9"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(type(c.keys, true), c.description);
  }
  // Without UTF-8 mode every byte above 0x27 is a character of its own.
  EXPECT_EQ(type("e\xCC\x81\r"), padded("e\xCC\x81"));
}

TEST(Editor, ScreenShowsTextCounterAndCursor) {
  EXPECT_EQ(DescriptionEditor::start(), "  enter a description: <( 1/40)" + back9);

  DescriptionEditor editor;
  EXPECT_EQ(editor.key('H'), "H <( 2/40)" + back9);
  EXPECT_EQ(editor.key(' '), "");  // ignored keys show nothing
  EXPECT_EQ(editor.key('\b'), "\b \b <( 1/40) " + back10);
  EXPECT_EQ(editor.key('\b'), "");  // nothing left to take back
  for (int i = 0; i < 8; ++i) editor.key('a');
  EXPECT_EQ(editor.key('b'), "b <(10/40)" + back9);  // two digits fill the field
  for (int i = 0; i < 30; ++i) editor.key('c');
  // The 40th: the counter moves up against the text, the cursor on that character.
  EXPECT_EQ(editor.key('d'), "d<(40/40)" + back9);
  EXPECT_EQ(editor.key('e'), "e<(40/40)" + back9);
  // Backspace at 40: no step back, the 40th blanked, the counter stays.
  EXPECT_EQ(editor.key('\b'), " \b <(40/40) " + back10);
  EXPECT_EQ(editor.key('\b'), "\b \b <(39/40) " + back10);
  EXPECT_FALSE(editor.done());
  EXPECT_EQ(editor.key('\r'), "\n");
  EXPECT_TRUE(editor.done());
  EXPECT_EQ(editor.description(), std::string(8, 'a') + 'b' + std::string(29, 'c') + "  ");

  // A character is shown as typed; a mark redraws the character it composes.
  DescriptionEditor utf8(true);
  EXPECT_EQ(utf8.key(0xE2), "");
  EXPECT_EQ(utf8.key(0x84), "");
  EXPECT_EQ(utf8.key(0xAB), "\xE2\x84\xAB <( 2/40)" + back9);
  EXPECT_EQ(utf8.key('e'), "e <( 3/40)" + back9);
  EXPECT_EQ(utf8.key(0xCC), "");
  EXPECT_EQ(utf8.key(0x81), "\b\xC3\xA9");
  EXPECT_EQ(utf8.key(0xCC), "");
  EXPECT_EQ(utf8.key(0x81), "");  // e acute takes no second mark
  EXPECT_EQ(utf8.count(), 2u);
}

}  // namespace
