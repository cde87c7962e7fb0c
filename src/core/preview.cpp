#include "preview.hpp"

#include <algorithm>
#include <string_view>

#include "utf8.hpp"

namespace preview {
namespace {

using encodings::PcEncoding;

constexpr bool is_utf16(PcEncoding encoding) {
  return encoding == PcEncoding::utf16le || encoding == PcEncoding::utf16be;
}

// Where the text proper begins: after a mark of its own encoding.
std::size_t after_mark(std::span<const std::uint8_t> text, PcEncoding encoding) {
  const auto mark = encodings::starting_mark(text);
  return mark && mark->encoding == encoding ? mark->size : 0;
}

// Where a line begins, counting the line ends from start in the text's
// code units; the end of the text when a zero or the end comes first.
std::size_t start_of_line(std::span<const std::uint8_t> text, PcEncoding encoding,
                          std::size_t start, std::size_t line) {
  const std::size_t unit = is_utf16(encoding) ? 2 : 1;
  const auto value = [&](std::size_t at) -> unsigned {
    if (unit == 1) return text[at];
    return encoding == PcEncoding::utf16be ? unsigned{text[at]} << 8 | text[at + 1]
                                           : unsigned{text[at + 1]} << 8 | text[at];
  };
  std::size_t at = start;
  for (std::size_t current = 1; current < line;) {
    if (at + unit > text.size() || value(at) == 0) return text.size();
    const unsigned here = value(at);
    at += unit;
    const bool line_feed_next = at + unit <= text.size() && value(at) == '\n';
    if (here == '\n' || (here == '\r' && !line_feed_next)) ++current;
  }
  return at;
}

// The text shown in UTF-8, up to a zero character.
std::string decoded(std::span<const std::uint8_t> shown, PcEncoding encoding) {
  std::vector<std::uint8_t> twin;
  if (encoding == PcEncoding::utf8)
    twin.assign(shown.begin(), shown.end());
  else
    twin = encodings::utf8_twin(shown, encoding);
  const auto zero = std::find(twin.begin(), twin.end(), 0);
  return {twin.begin(), zero};
}

// The parts of a text that begins at first_line, the places marked.
std::vector<Part> marked(std::string_view text, std::size_t first_line,
                         std::span<const Place> places) {
  std::vector<Part> parts;
  std::string plain;
  Place here{first_line, 1};
  // The character here, marked where a place names it.
  const auto put = [&](std::string_view character) {
    if (std::find(places.begin(), places.end(), here) == places.end()) {
      plain.append(character);
      return;
    }
    if (!plain.empty()) parts.push_back({std::move(plain), std::nullopt});
    plain.clear();
    parts.push_back({std::string(character), here});
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = bytes[at];
    if (byte == '\n' || byte == '\r') {
      // A place at the end of a line marks a blank before it.
      if (std::find(places.begin(), places.end(), here) != places.end()) put(" ");
      const std::size_t length = byte == '\r' && text.substr(at + 1, 1) == "\n" ? 2 : 1;
      plain.append(text.substr(at, length));
      at += length;
      here = {here.line + 1, 1};
      continue;
    }
    const std::size_t length =
        byte < 0x80 ? 1 : utf8::decode_one({bytes + at, text.size() - at}).length;
    put(text.substr(at, length));
    at += length;
    ++here.column;
  }
  // And one at the end of the text.
  if (std::find(places.begin(), places.end(), here) != places.end()) put(" ");
  if (!plain.empty()) parts.push_back({std::move(plain), std::nullopt});
  return parts;
}

}  // namespace

PcEncoding read_as(std::span<const std::uint8_t> text, bool utf8, bool windows1252) {
  if (!utf8) return PcEncoding::utf8;
  if (windows1252) return PcEncoding::windows1252;
  const auto mark = encodings::starting_mark(text);
  return mark ? mark->encoding : PcEncoding::utf8;
}

Shown around(std::span<const std::uint8_t> text, PcEncoding encoding, std::span<const Place> places,
             std::size_t most) {
  Shown out;
  if (!places.empty()) {
    std::size_t first = places.front().line;
    for (const Place& place : places) first = std::min(first, place.line);
    out.first_line = first > lines_before ? first - lines_before : 1;
  }
  const std::size_t start = after_mark(text, encoding);
  const std::size_t begin = start_of_line(text, encoding, start, out.first_line);
  const auto shown = encodings::whole_characters(
      text.subspan(begin, std::min(most, text.size() - begin)), encoding);
  // From the first line on, the mark before it is shown too.
  out.from = begin == start ? 0 : begin;
  out.shown = begin + shown.size() - out.from;
  out.parts = marked(decoded(shown, encoding), out.first_line, places);
  return out;
}

}  // namespace preview
