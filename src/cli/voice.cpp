/*
 * Writes text to a console, else as raw or converted bytes; printed mirrors the tests in say, so
 * the two must change together.
 */
#include "voice.hpp"

#include <string>

#include "console.hpp"

shell::Printable Voice::printed(std::FILE* stream) const {
  if (utf8_ || !local_ || console::writes_characters(stream)) return {};
  // Captures a copy of local_, so the predicate holds no pointer to this Voice.
  return [local = local_](char32_t character) { return local(character).has_value(); };
}

void Voice::say(std::FILE* stream, std::string_view text) const {
  if (console::write_console(stream, text)) return;
  if (utf8_ || !local_) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  const std::string bytes = cmdline::echoed(text, utf8_, local_);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}
