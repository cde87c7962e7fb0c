// What a page shows of a PC text: a part of it, decoded as a run reads it,
// with the characters at the places a failure names marked. Places are
// found as the conversion counts them: LF, CR LF and a lone CR each end a
// line, and a column counts characters (an ill-formed UTF-8 sequence is
// one). Pure: bytes in, text out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "encodings.hpp"

namespace preview {

// The bytes of a text shown at most.
inline constexpr std::size_t most_shown = 64 * 1024;
// The lines shown before the first place named, for what leads to it.
inline constexpr std::size_t lines_before = 2;

// A place a failure names.
struct Place {
  std::size_t line = 1;
  std::size_t column = 1;
  friend bool operator==(const Place&, const Place&) = default;
};

// A run of the text as it stands, or the character at a place (a blank
// where the place is the end of a line or of the text).
struct Part {
  std::string text;  // UTF-8, but for bytes a run cannot read as a character
  std::optional<Place> marked;
};

struct Shown {
  std::size_t first_line = 1;  // the line it begins at
  std::size_t from = 0;        // the byte of the text it begins at
  std::size_t shown = 0;       // the bytes of the text it shows
  std::vector<Part> parts;
};

// The encoding a run reads a text in: Windows-1252 under -w; under -u a
// UTF-16 one by its mark, else UTF-8; without -u its bytes as they stand,
// shown as UTF-8.
encodings::PcEncoding read_as(std::span<const std::uint8_t> text, bool utf8, bool windows1252);

// The text from the line two before the first place (from its start when
// none is named), at most `most` bytes of it, cut at a whole character and
// before a zero character, where a run stops reading; a UTF-8 or UTF-16
// mark at the start is no character of it. Places are in any order.
Shown around(std::span<const std::uint8_t> text, encodings::PcEncoding encoding,
             std::span<const Place> places, std::size_t most = most_shown);

}  // namespace preview
