#include "console_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys.hpp"

namespace {

using console::KeyEvent;
using console::KeyTranslator;

// A console input code page of one character beyond ASCII: é as 0x82, as
// code page 850 has it.
std::optional<std::string> cp850(char32_t character) {
  if (character == U'\u00E9') return std::string("\x82");
  return std::nullopt;
}

KeyEvent typed(char16_t character, std::uint16_t virtual_key = 0x41) {
  return {true, 1, virtual_key, 0x1E, character};
}

TEST(ConsoleKeys, EventsBecomeGetchBytes) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> events;
    bool utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"a letter", {typed(u'a')}, false, "a"},
      {"released keys give nothing", {{false, 1, 0x41, 0x1E, u'a'}}, false, ""},
      {"Enter", {typed(u'\r', 0x0D)}, false, "\r"},
      {"Escape", {typed(0x1B, 0x1B)}, false, "\x1B"},
      {"Backspace", {typed(0x08, 0x08)}, false, "\x08"},
      // Arrows and function keys: 0 and the scan code, as a DOS getch.
      {"Left", {{true, 1, 0x25, 0x4B, 0}}, false, std::string("\0\x4B", 2)},
      {"F1", {{true, 1, 0x70, 0x3B, 0}}, true, std::string("\0\x3B", 2)},
      {"Delete", {{true, 1, 0x2E, 0x53, 0}}, false, std::string("\0\x53", 2)},
      {"Shift alone", {{true, 1, 0x10, 0x2A, 0}, typed(u'A')}, false, "A"},
      {"Ctrl alone", {{true, 1, 0x11, 0x1D, 0}}, false, ""},
      {"a key held down", {{true, 3, 0x41, 0x1E, u'x'}}, false, "xxx"},
      // Without -u a character is its byte in the console's input code page.
      {"é in the code page", {typed(u'\u00E9')}, false, "\x82"},
      {"no byte for it", {typed(u'\u03D1')}, false, ""},
      // Under -u its UTF-8, which the editor stores as its calculator byte.
      {"é in UTF-8", {typed(u'\u00E9')}, true, "\xC3\xA9"},
      {"π in UTF-8", {typed(u'\u03C0')}, true, "\xCF\x80"},
      {"a surrogate pair", {typed(0xD835), typed(0xDC00)}, true, "\xF0\x9D\x90\x80"},
      {"half a pair", {typed(0xDC00), typed(u'a')}, true, "a"},
      // The high half was used up by the pair before it.
      {"a lone low half after a pair",
       {typed(0xD835), typed(0xDC00), typed(0xDC01)},
       true,
       "\xF0\x9D\x90\x80"},
      // Alt and the number pad: the character comes as Alt is released.
      {"Alt and 130",
       {{true, 1, 0x12, 0x38, 0}, {false, 1, 0x12, 0x38, u'\u00E9'}},
       true,
       "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyTranslator translator(c.utf8, cp850);
    std::string bytes;
    for (const KeyEvent& event : c.events) bytes += translator.feed(event);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// Keys that only change others give nothing of their own, pressed alone:
// Shift, Ctrl, Alt, the lock keys, the Windows keys, left and right.
TEST(ConsoleKeys, ModifiersAloneGiveNoKey) {
  const struct {
    const char* name;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;
  } modifiers[] = {
      {"Shift", 0x10, 0x2A},       {"Ctrl", 0x11, 0x1D},         {"Alt", 0x12, 0x38},
      {"Caps Lock", 0x14, 0x3A},   {"left Windows", 0x5B, 0x5B}, {"right Windows", 0x5C, 0x5C},
      {"Num Lock", 0x90, 0x45},    {"Scroll Lock", 0x91, 0x46},  {"left Shift", 0xA0, 0x2A},
      {"right Shift", 0xA1, 0x36}, {"left Ctrl", 0xA2, 0x1D},    {"right Ctrl", 0xA3, 0x1D},
      {"left Alt", 0xA4, 0x38},    {"right Alt", 0xA5, 0x38},
  };
  for (const auto& modifier : modifiers) {
    SCOPED_TRACE(modifier.name);
    for (const bool utf8 : {false, true}) {
      KeyTranslator translator(utf8, cp850);
      EXPECT_EQ(translator.feed({true, 1, modifier.virtual_key, modifier.scan_code, 0}), "");
    }
  }
}

}  // namespace
