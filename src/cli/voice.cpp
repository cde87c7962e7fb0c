/*
 * Tries the console first, then falls back to writing bytes to the stream.
 */
#include "voice.hpp"

#include <string>

#include "console.hpp"

void Voice::say(std::FILE* stream, std::string_view text) const {
  if (console::write_console(stream, text)) return;
  // UTF-8 needs no conversion under -u, nor where local_ is empty, as on POSIX.
  if (utf8_ || !local_) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  const std::string bytes = cmdline::echoed(text, utf8_, local_);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}
