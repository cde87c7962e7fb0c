// The description editor: a one-line editor for the 40-character
// description of a variable file, with a running counter of the position of
// the next character behind the text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keys.hpp"
#include "settings.hpp"

namespace console {
class Keyboard;
}  // namespace console

namespace editor {

// The editor as a model: each key changes its state and yields the bytes
// it puts on the screen, where a backspace moves the cursor left without
// erasing.
class DescriptionEditor {
 public:
  // The prompt and the first counter, the cursor left on the blank after the prompt.
  [[nodiscard]] static std::string start();
  // Takes one key; Enter and Escape end the editing.
  std::string key(std::uint8_t code);
  // Takes a character typed as several bytes (UTF-8): it is stored as its
  // calculator byte and shown as typed.
  std::string character(std::uint8_t calculator_byte, std::string_view typed);
  // A combining overline typed after x or y makes it the calculator's x-bar
  // or y-bar, redrawn in place; after anything else it is ignored.
  std::string overline();
  [[nodiscard]] bool done() const { return done_; }
  // The characters typed so far, 0 to 40.
  [[nodiscard]] std::size_t count() const { return count_; }
  // What was typed, padded with blanks to 40 characters.
  [[nodiscard]] std::string description() const;

 private:
  std::string put(char stored, std::string_view shown);
  std::array<char, description_length> text_{};
  std::size_t count_ = 0;
  bool done_ = false;
};

// Runs the editor on the console until Enter, Escape or the end of the
// input, and returns the description. With utf8, a character's UTF-8 bytes
// are one key, and one the calculator lacks is ignored.
std::string edit_description(console::Keyboard& keyboard, bool utf8);

// The description that the editor stores for keys read from a pipe, where
// a line feed is Enter: what the page shows while the user types it.
std::string stored_description(std::span<const std::uint8_t> keys, bool utf8);

}  // namespace editor
