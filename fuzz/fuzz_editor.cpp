// The description editor on any keys: the screen it draws always shows the
// text typed so far, the counter and the cursor where they belong, and the
// description is always 40 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// One line of a terminal: characters overwrite, a backspace moves left.
struct Line {
  std::string cells;
  std::size_t cursor = 0;
  void draw(const std::string& bytes) {
    for (char c : bytes) {
      if (c == '\b') {
        check(cursor > 0);
        --cursor;
      } else if (c != '\n') {
        if (cursor == cells.size())
          cells.push_back(c);
        else
          cells[cursor] = c;
        ++cursor;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string prompt = "  enter a description:";
  editor::DescriptionEditor editor;
  Line line;
  line.draw(editor::DescriptionEditor::start());
  const std::size_t p = prompt.size();
  for (std::size_t i = 0; i < size && !editor.done(); ++i) {
    line.draw(editor.key(data[i]));
    if (editor.done()) break;
    const std::size_t count = editor.count();
    const std::string text = editor.description().substr(0, count);
    check(line.cells.compare(0, p, prompt) == 0);
    check(line.cells.compare(p, count, text) == 0);
    char counter[16];
    if (count < 40) {
      std::snprintf(counter, sizeof counter, " <(%2d/40)", static_cast<int>(count + 1));
      check(line.cursor == p + count);
    } else {
      std::snprintf(counter, sizeof counter, "<(40/40)");
      check(line.cursor == p + 39);
    }
    const std::string shown(counter);
    check(line.cells.compare(p + count, shown.size(), shown) == 0);
    // Nothing but blanks is left of an older, longer line.
    for (std::size_t at = p + count + shown.size(); at < line.cells.size(); ++at)
      check(line.cells[at] == ' ');
  }
  check(editor.description().size() == 40);
  return 0;
}
