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
    TextOptions options;
    options.utf8 = true;
    options.lf_line_ends = has_lone_line_feed(utf8);
    options.encoding = TextLooks::utf16;
    return options;
  }
  TextOptions options;
  options.text = looks_like_text(text);
  // Up to its first zero, found at memchr's pace.
  if (const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size()))
    text =
        text.first(static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - text.data()));
  options.lf_line_ends = has_lone_line_feed(text);
  Beyond beyond = beyond_ascii(text);
  // A UTF-8 mark says UTF-8 whatever follows it; -u then names what does
  // not fit, and bytes beyond ASCII that are not UTF-8 are strays.
  if (mark) {
    beyond.stray_bytes = beyond.stray_bytes || beyond.encoding == TextLooks::windows1252;
    beyond.encoding = TextLooks::utf8;
  }
  options.encoding = beyond.encoding;
  options.stray_bytes = beyond.stray_bytes;
  options.utf8 = beyond.encoding == TextLooks::utf8;
  options.windows1252 = beyond.encoding == TextLooks::windows1252;
  return options;
}

bool names_call_for_utf8(TextLooks text, std::span<const std::string> names) {
  if (text != TextLooks::ascii) return false;
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  });
}

Beyond beyond_ascii(std::span<const std::uint8_t> text) {
  const utf8::Census census = utf8::census(text);
  Beyond beyond;
  if (census.sequences > 0 && census.sequences > census.stray) {
    beyond.encoding = TextLooks::utf8;
    beyond.stray_bytes = census.stray > 0;
  } else if (census.stray > 0) {
    beyond.encoding = TextLooks::windows1252;
  }
  return beyond;
}

Unlike unlike_text(std::span<const std::uint8_t> file) {
  if (const auto mark = encodings::starting_mark(file);
      mark && mark->encoding != encodings::PcEncoding::utf8)
    return Unlike::nothing;
  constexpr std::uint8_t tab = 0x09;
  constexpr std::uint8_t form_feed = 0x0C;
  constexpr std::uint8_t end_of_file = 0x1A;  // what DOS editors put last
  constexpr std::uint8_t del = 0x7F;
  const std::span<const std::uint8_t> first = file.first(std::min(file.size(), text_test_size));
  Unlike found = Unlike::nothing;
  for (std::size_t at = 0; at < first.size(); ++at) {
    const std::uint8_t byte = first[at];
    if (byte >= 0x20 && byte != del) continue;
    if (byte == tab || byte == varfile::line_feed || byte == form_feed ||
        byte == varfile::carriage_return)
      continue;
    if (byte == end_of_file && at + 1 == file.size()) continue;
    if (byte != 0) return Unlike::controls;
    found = Unlike::zeros;
  }
  return found;
}

}  // namespace advice
