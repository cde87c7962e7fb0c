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
// erasing. In UTF-8 mode the bytes of a character are gathered into one key.
class DescriptionEditor {
 public:
  // Keys are single bytes, or with utf8 the bytes of UTF-8 characters.
  explicit DescriptionEditor(bool utf8 = false) : utf8_(utf8) {}
  // The prompt and the first counter, the cursor left on the blank after the prompt.
  [[nodiscard]] static std::string start();
  // Takes one byte from the keyboard; Enter and Escape end the editing. In
  // UTF-8 mode a character is stored as its calculator byte and shown as
  // typed, one the calculator lacks is ignored, and a combining mark
  // composes with the character before it (x and U+0305 give x-bar).
  std::string key(std::uint8_t code);
  [[nodiscard]] bool done() const { return done_; }
  // The characters typed so far, 0 to 40.
  [[nodiscard]] std::size_t count() const { return count_; }
  // What was typed, padded with blanks to 40 characters.
  [[nodiscard]] std::string description() const;

 private:
  std::string single(std::uint8_t code);
  std::string character(char32_t character, std::string_view typed);
  std::string put(char stored, std::string_view shown);
  std::string mark(char32_t mark);
  std::array<char, description_length> text_{};
  std::size_t count_ = 0;
  bool done_ = false;
  bool utf8_ = false;
  std::string typed_;            // the bytes of a UTF-8 character so far
  bool scan_code_next_ = false;  // after the 0 of an extended key
};

// Runs the editor on the console until Enter, Escape or the end of the
// input, and returns the description; with utf8, in UTF-8 mode.
std::string edit_description(console::Keyboard& keyboard, bool utf8);

// The description that the editor stores for keys read from a pipe, where
// a line feed is Enter: what the page shows while the user types it.
std::string stored_description(std::span<const std::uint8_t> keys, bool utf8);

}  // namespace editor
