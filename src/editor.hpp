// The description editor: a one-line editor for the 40-character
// description of a variable file, with a running counter of the position of
// the next character behind the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console.hpp"
#include "settings.hpp"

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
  [[nodiscard]] bool done() const { return done_; }
  // The characters typed so far, 0 to 40.
  [[nodiscard]] std::size_t count() const { return count_; }
  // What was typed, padded with blanks to 40 characters.
  [[nodiscard]] std::string description() const;

 private:
  std::array<char, description_length> text_{};
  std::size_t count_ = 0;
  bool done_ = false;
};

// Runs the editor on the console until Enter, Escape or the end of the
// input, and returns the description.
std::string edit_description(console::Keyboard& keyboard);

}  // namespace editor
