#include "console_keys.hpp"

#include <utility>

#include "keys.hpp"
#include "utf8.hpp"

namespace console {
namespace {

// Virtual-key codes of the keys that only change others: Shift, Ctrl, Alt,
// the lock keys and the Windows keys. On their own they give no key.
bool is_modifier(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case 0x10:  // Shift
    case 0x11:  // Ctrl
    case 0x12:  // Alt
    case 0x14:  // Caps Lock
    case 0x5B:  // left Windows key
    case 0x5C:  // right Windows key
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0xA0:  // the left and right Shift, Ctrl and Alt
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5: return true;
    default: return false;
  }
}

constexpr std::uint16_t alt_key = 0x12;

}  // namespace

KeyTranslator::KeyTranslator(bool utf8, InputCodePage code_page)
    : utf8_(utf8), code_page_(std::move(code_page)) {}

std::string KeyTranslator::feed(const KeyEvent& event) {
  // A character composed with Alt and the number pad arrives as Alt is released.
  const bool composed = !event.down && event.virtual_key == alt_key && event.character != 0;
  if (!event.down && !composed) return {};
  std::string key;
  if (event.character == 0) {
    if (is_modifier(event.virtual_key)) return {};
    key += static_cast<char>(key_extended);
    key += static_cast<char>(event.scan_code & 0xFF);
  } else {
    const char16_t unit = event.character;
    char32_t character = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_surrogate_ = unit;
      return {};
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (high_surrogate_ == 0) return {};  // half a character
      character = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                  (static_cast<char32_t>(unit) - 0xDC00);
    }
    high_surrogate_ = 0;
    if (utf8_) {
      utf8::append(character, key);
    } else if (character < 0x80) {
      key += static_cast<char>(character);
    } else if (const auto bytes = code_page_ ? code_page_(character) : std::nullopt) {
      key = *bytes;
    }
  }
  std::string keys;
  const std::uint16_t times = composed || event.repeat == 0 ? 1 : event.repeat;
  for (std::uint16_t i = 0; i < times; ++i) keys += key;
  return keys;
}

}  // namespace console
