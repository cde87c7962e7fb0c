#include "editor.hpp"

#include <cstdio>
#include <span>

#include "charset.hpp"
#include "console.hpp"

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
    return put(c, {&c, 1});
  }
  if (code == console::key_backspace && count_ > 0) {
    if (count_ < description_length) screen += '\b';
    --count_;
    screen += counter(" \b <(%2d/40) \b\b\b\b\b\b\b\b\b\b", count_ + 1);
  }
  // Every other key (control codes, the blank and '!' to '\'') is ignored.
  return screen;
}

std::string DescriptionEditor::character(std::uint8_t calculator_byte, std::string_view typed) {
  if (done_) return {};
  return put(static_cast<char>(calculator_byte), typed);
}

std::string DescriptionEditor::put(char stored, std::string_view shown) {
  std::string screen(shown);
  if (count_ < description_length) {
    text_[count_++] = stored;
    screen += count_ < description_length ? counter(" <(%2d", count_ + 1) : std::string("<(40");
    screen += "/40)";
  } else {
    // The line is full: the key takes the place of the last character.
    text_[description_length - 1] = stored;
    screen += counter("<(%2d/40)", description_length);
  }
  screen += counter_back;
  return screen;
}

std::string DescriptionEditor::overline() {
  if (done_ || count_ == 0) return {};
  char& last = text_[count_ - 1];
  if (last != 'x' && last != 'y') return {};
  const auto bar = last == 'x' ? charset::x_bar : charset::y_bar;
  last = static_cast<char>(bar);
  const std::string_view shown = charset::utf8_of(bar);
  // The cursor rests behind the letter, or on it when the line is full.
  std::string screen;
  if (count_ < description_length) screen += '\b';
  screen += shown;
  if (count_ == description_length) {
    screen += counter("<(%2d/40)", description_length);
    screen += counter_back;
  }
  return screen;
}

std::string DescriptionEditor::description() const {
  std::string result(text_.data(), count_);
  result.resize(description_length, ' ');
  return result;
}

std::string edit_description(console::Keyboard& keyboard, bool utf8) {
  DescriptionEditor editor;
  std::fputs(DescriptionEditor::start().c_str(), stdout);
  bool holding = false;  // a key read as part of a character that did not continue it
  std::uint8_t held = 0;
  bool scan_code_next = false;  // after the 0 of an extended key
  while (!editor.done()) {
    // The end of the input ends the editing like Enter.
    const auto next = [&] {
      if (holding) {
        holding = false;
        return held;
      }
      return keyboard.getch().value_or(console::key_enter);
    };
    const std::uint8_t code = next();
    std::string screen;
    if (!utf8 || code < 0x80 || scan_code_next) {
      screen = editor.key(code);
      scan_code_next = code == console::key_extended && !scan_code_next;
    } else {
      std::string typed(1, static_cast<char>(code));
      const auto bytes = [&] {
        return std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size());
      };
      auto decoded = charset::decode_one(bytes());
      while (decoded.kind == charset::Decoded::Kind::incomplete) {
        const std::uint8_t more = next();
        if ((more & 0xC0) != 0x80) {
          held = more;
          holding = true;
          break;
        }
        typed += static_cast<char>(more);
        decoded = charset::decode_one(bytes());
      }
      if (decoded.kind == charset::Decoded::Kind::character) {
        if (decoded.character == charset::combining_overline) {
          screen = editor.overline();
        } else if (const auto byte = charset::calculator_byte(decoded.character)) {
          screen = editor.character(*byte, typed);
        }
      }
    }
    keyboard.show(screen);
  }
  return editor.description();
}

}  // namespace editor
