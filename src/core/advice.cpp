#include "advice.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "charset.hpp"
#include "encodings.hpp"
#include "utf8.hpp"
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

Content kind_of(std::span<const std::uint8_t> file) {
  return varfile::is_signature(file) ? Content::variable : Content::text;
}

TextOptions text_options(std::span<const std::uint8_t> text) {
  const auto mark = encodings::starting_mark(text);
  if (mark && mark->encoding != encodings::PcEncoding::utf8) {
    // Its line ends are those of its characters.
    const std::vector<std::uint8_t> utf8 = encodings::utf8_twin(text, mark->encoding);
    return {true, false, has_lone_line_feed(utf8), TextLooks::utf16};
  }
  text =
      text.first(static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin()));
  TextOptions options;
  options.lf_line_ends = has_lone_line_feed(text);
  // A UTF-8 mark says UTF-8 whatever follows it; -u then names what does not fit.
  if (mark || utf8::has_beyond_ascii(text)) {
    options.utf8 = true;
    options.encoding = TextLooks::utf8;
  } else if (utf8::has_high_bytes(text)) {
    options.windows1252 = true;
    options.encoding = TextLooks::windows1252;
  }
  return options;
}

}  // namespace advice
