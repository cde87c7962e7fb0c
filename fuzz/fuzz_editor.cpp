// The description editor on any keys, in either mode: the screen it draws
// always shows the text typed so far, the counter and the cursor where they
// belong, and the description is always 40 characters. In UTF-8 mode each
// character shown spells the calculator character stored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charset.hpp"
#include "editor.hpp"
#include "utf8.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// One line of a terminal: characters overwrite, a backspace moves left, a
// combining mark joins the character before the cursor. In UTF-8 mode a
// character's bytes fill one cell.
struct Line {
  bool utf8 = false;
  std::vector<std::string> cells;
  std::size_t cursor = 0;
  std::string pending;  // the bytes of a character not yet complete

  void draw(const std::string& bytes) {
    for (char c : bytes) {
      // A byte that continues no character leaves the one begun a cell of its own.
      if (!pending.empty() && (static_cast<unsigned char>(c) & 0xC0) != 0x80) put(pending);
      if (c == '\b') {
        check(cursor > 0);
        --cursor;
      } else if (c != '\n') {
        pending += c;
        const auto decoded = utf8::decode_one(
            std::span(reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size()));
        if (utf8 && decoded.kind == utf8::Decoded::Outcome::incomplete) continue;
        put(pending);
      }
    }
  }

  void put(std::string& cell) {
    const auto decoded = utf8::decode_one(
        std::span(reinterpret_cast<const std::uint8_t*>(cell.data()), cell.size()));
    if (utf8 && decoded.kind == utf8::Decoded::Outcome::character &&
        charset::is_mark(decoded.character)) {
      check(cursor > 0);
      cells[cursor - 1] += cell;
    } else if (cursor == cells.size()) {
      cells.push_back(cell);
      ++cursor;
    } else {
      cells[cursor++] = cell;
    }
    cell.clear();
  }

  // The cells from at on, as one string.
  [[nodiscard]] std::string text(std::size_t at, std::size_t count) const {
    std::string joined;
    for (std::size_t k = at; k < at + count && k < cells.size(); ++k) joined += cells[k];
    return joined;
  }
};

// What a cell shows is what the calculator stores there.
bool spells(const std::string& cell, char stored, bool utf8) {
  if (cell.size() == 1 || !utf8) return cell == std::string(1, stored);
  return charset::to_calculator(cell) == std::string(1, stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;  // the first byte chooses the mode
  const std::string prompt = "  enter a description:";
  editor::DescriptionEditor editor(utf8);
  Line line;
  line.utf8 = utf8;
  line.draw(editor::DescriptionEditor::start());
  const std::size_t p = prompt.size();
  for (std::size_t i = 1; i < size && !editor.done(); ++i) {
    line.draw(editor.key(data[i]));
    if (editor.done()) break;
    check(line.pending.empty());
    const std::size_t count = editor.count();
    const std::string text = editor.description().substr(0, count);
    check(line.text(0, p) == prompt);
    for (std::size_t k = 0; k < count; ++k) check(spells(line.cells.at(p + k), text[k], utf8));
    char counter[16];
    if (count < 40) {
      std::snprintf(counter, sizeof counter, " <(%2d/40)", static_cast<int>(count + 1));
      check(line.cursor == p + count);
    } else {
      std::snprintf(counter, sizeof counter, "<(40/40)");
      check(line.cursor == p + 39);
    }
    const std::string shown(counter);
    check(line.text(p + count, shown.size()) == shown);
    // Nothing but blanks is left of an older, longer line.
    for (std::size_t at = p + count + shown.size(); at < line.cells.size(); ++at)
      check(line.cells[at] == " ");
  }
  check(editor.description().size() == 40);
  return 0;
}
