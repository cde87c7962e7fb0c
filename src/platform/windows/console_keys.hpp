// Key events as a Windows console reports them (ReadConsoleInputW), turned
// into the bytes a DOS getch delivers. Kept apart from the console so that
// it is a pure function of the events, tested on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace console {

// One key event, with the fields of a console's KEY_EVENT_RECORD that matter.
struct KeyEvent {
  bool down = true;
  std::uint16_t repeat = 1;       // the key held down: as many keys
  std::uint16_t virtual_key = 0;  // the key's virtual-key code
  std::uint16_t scan_code = 0;    // the keyboard's scan code
  char16_t character = 0;         // the UTF-16 unit typed; 0 for a key without one
};

// The bytes of a typed character without -u: its bytes in the console's
// input code page, nothing when it has none there.
using InputCodePage = std::function<std::optional<std::string>(char32_t)>;

class KeyTranslator {
 public:
  // With utf8 a character becomes its UTF-8 bytes, which the editor reads
  // as one key and stores as its calculator byte.
  KeyTranslator(bool utf8, InputCodePage code_page);

  // The bytes the event gives, in the order a getch delivers them: a
  // character's bytes, or 0 and the scan code of an extended key (arrows,
  // function keys). Nothing for a key released, a modifier on its own, the
  // first half of a surrogate pair, or a character without bytes.
  std::string feed(const KeyEvent& event);

 private:
  bool utf8_;
  InputCodePage code_page_;
  char16_t high_surrogate_ = 0;  // waiting for the second half of its pair
};

}  // namespace console
