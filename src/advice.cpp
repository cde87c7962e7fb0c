#include "advice.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "charset.hpp"
#include "varfile.hpp"

namespace advice {
namespace {

// A line feed with no carriage return before it: a line that ends in LF alone.
bool has_lone_line_feed(std::span<const std::uint8_t> text) {
  // Most texts answer at their first line end.
  for (std::size_t at = 0; at < text.size(); ++at) {
    const void* found = std::memchr(text.data() + at, varfile::line_feed, text.size() - at);
    if (found == nullptr) return false;
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - text.data());
    if (at == 0 || text[at - 1] != varfile::carriage_return) return true;
  }
  return false;
}

}  // namespace

Kind kind_of(std::span<const std::uint8_t> file) {
  return varfile::is_signature(file) ? Kind::variable : Kind::text;
}

TextOptions text_options(std::span<const std::uint8_t> text) {
  text =
      text.first(static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin()));
  return {charset::has_utf8_beyond_ascii(text), has_lone_line_feed(text)};
}

}  // namespace advice
