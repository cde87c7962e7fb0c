#include "editor.hpp"

#include <cstdio>

namespace editor {
namespace {

constexpr const char* counter_back = "\b\b\b\b\b\b\b\b\b";  // from behind the counter to the text

// The counter shows the position of the next character, right-aligned in two places.
std::string counter(const char* format, std::size_t number) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, format, static_cast<int>(number));
  return {buffer, static_cast<std::size_t>(length)};
}

}  // namespace

std::string DescriptionEditor::start() {
  return "  enter a description:" + counter(" <(%2d/40)", 1) + counter_back;
}

std::string DescriptionEditor::key(std::uint8_t code) {
  std::string screen;
  if (code == console::key_enter || code == console::key_escape) {
    done_ = true;
    return "\n";
  }
  if (code > 0x27) {
    const char c = static_cast<char>(code);
    if (count_ < description_length) {
      screen += c;
      text_[count_++] = c;
      screen += count_ < description_length ? counter(" <(%2d", count_ + 1) : std::string("<(40");
      screen += "/40)";
      screen += counter_back;
    } else {
      // The line is full: the key takes the place of the last character.
      text_[description_length - 1] = c;
      screen += c;
      screen += counter("<(%2d/40)", description_length);
      screen += counter_back;
    }
  } else if (code == console::key_backspace && count_ > 0) {
    if (count_ < description_length) screen += '\b';
    --count_;
    screen += counter(" \b <(%2d/40) \b\b\b\b\b\b\b\b\b\b", count_ + 1);
  }
  // Every other key (control codes, the blank and '!' to '\'') is ignored.
  return screen;
}

std::string DescriptionEditor::description() const {
  std::string result(text_.data(), count_);
  result.resize(description_length, ' ');
  return result;
}

std::string edit_description(console::Keyboard& keyboard) {
  DescriptionEditor editor;
  std::fputs(DescriptionEditor::start().c_str(), stdout);
  while (!editor.done()) {
    // The end of the input ends the editing like Enter.
    const std::uint8_t code = keyboard.getch().value_or(console::key_enter);
    const std::string screen = editor.key(code);
    std::fwrite(screen.data(), 1, screen.size(), stdout);
  }
  return editor.description();
}

}  // namespace editor
