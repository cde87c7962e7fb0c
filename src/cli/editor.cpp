#include "editor.hpp"

#include <span>
#include <string_view>

#include "charset.hpp"
#include "console.hpp"
#include "utf8.hpp"

namespace editor {
namespace {

constexpr const char* counter_back = "\b\b\b\b\b\b\b\b\b";  // from behind the counter to the text

// The counter shows the position of the next character, right-aligned in
// two places, between the text before and after it.
std::string counter(std::string_view before, std::size_t number, std::string_view after = "") {
  std::string shown(before);
  shown += number < 10 ? ' ' : static_cast<char>('0' + number / 10 % 10);
  shown += static_cast<char>('0' + number % 10);
  shown += after;
  return shown;
}

}  // namespace

std::string DescriptionEditor::start() {
  return "  enter a description:" + counter(" <(", 1, "/40)") + counter_back;
}

std::string DescriptionEditor::key(std::uint8_t code) {
  if (done_) return {};
  if (!utf8_ || (typed_.empty() && (code < 0x80 || scan_code_next_))) {
    // A scan code is a key of its own, whatever its value.
    scan_code_next_ = utf8_ && code == console::key_extended && !scan_code_next_;
    return single(code);
  }
  std::string screen;
  if (!typed_.empty() && !utf8::is_continuation(code)) {
    // A character cut short is dropped; the key that cut it counts.
    typed_.clear();
    return key(code);
  }
  typed_ += static_cast<char>(code);
  const auto decoded = utf8::decode_one(
      std::span(reinterpret_cast<const std::uint8_t*>(typed_.data()), typed_.size()));
  if (decoded.kind == utf8::Decoded::Outcome::incomplete) return screen;
  if (decoded.kind == utf8::Decoded::Outcome::character)
    screen = character(decoded.character, typed_);
  typed_.clear();
  return screen;
}

std::string DescriptionEditor::single(std::uint8_t code) {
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
    screen += counter(" \b <(", count_ + 1, "/40) \b\b\b\b\b\b\b\b\b\b");
  }
  // Every other key (control codes, the blank and '!' to '\'') is ignored.
  return screen;
}

std::string DescriptionEditor::character(char32_t character, std::string_view typed) {
  if (charset::is_mark(character)) return mark(character);
  if (const auto byte = charset::calculator_byte(character))
    return put(static_cast<char>(*byte), typed);
  return {};
}

std::string DescriptionEditor::put(char stored, std::string_view shown) {
  std::string screen(shown);
  if (count_ < description_length) {
    text_[count_++] = stored;
    screen += count_ < description_length ? counter(" <(", count_ + 1) : std::string("<(40");
    screen += "/40)";
  } else {
    // The line is full: the key takes the place of the last character.
    text_[description_length - 1] = stored;
    screen += counter("<(", description_length, "/40)");
  }
  screen += counter_back;
  return screen;
}

std::string DescriptionEditor::mark(char32_t mark) {
  if (count_ == 0) return {};
  char& last = text_[count_ - 1];
  const auto composed = charset::compose(static_cast<std::uint8_t>(last), mark);
  if (!composed) return {};  // a mark that makes no calculator character is ignored
  last = static_cast<char>(*composed);
  const std::string_view shown = charset::utf8_of(*composed);
  // The character is drawn again in its place: the cursor rests behind it,
  // or on it when the line is full.
  std::string screen;
  if (count_ < description_length) screen += '\b';
  screen += shown;
  if (count_ == description_length) {
    screen += counter("<(", description_length, "/40)");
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
  DescriptionEditor editor(utf8);
  std::fputs(DescriptionEditor::start().c_str(), stdout);
  while (!editor.done()) {
    // The end of the input ends the editing like Enter.
    const std::string screen = editor.key(keyboard.getch().value_or(console::key_enter));
    keyboard.show(screen);
  }
  return editor.description();
}

std::string stored_description(std::span<const std::uint8_t> keys, bool utf8) {
  DescriptionEditor editor(utf8);
  // The end of the keys ends the editing like Enter.
  for (std::size_t next = 0; !editor.done(); ++next)
    editor.key(next < keys.size() ? console::key_from_pipe(keys[next]) : console::key_enter);
  return editor.description();
}

}  // namespace editor
