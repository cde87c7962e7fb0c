// The scans that decode calculator text in place, for the reader in
// varfile.cpp: one portable, and vector ones on x86-64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "varfile.hpp"

namespace varfile::scan {

// The first byte of [from, to) equal to byte, or to.
template <typename Byte>
Byte* find(Byte* from, Byte* to, std::uint8_t byte) {
  if (from == to) return to;  // an empty range may have no storage at all
  auto* hit = std::memchr(from, byte, static_cast<std::size_t>(to - from));
  return hit != nullptr ? static_cast<Byte*>(hit) : to;
}

// Where a scan stopped.
struct Scanned {
  std::uint8_t* text_end;  // one past the last byte of PC text
  bool terminated;         // the text's terminating zero was reached
};

// Decodes [from, end) in place: the byte after each CR of the text, the
// next line's mark, becomes LF; the text ends at the first zero, and a
// zero that is a CR's mark becomes that LF and ends the text as well.
// The byte before from, if there is one, must not be a CR of the text.
// A CR of the text stays a CR and a mark never does, so the scan ended on a
// CR of the text that owes an LF exactly when text_end[-1] is a CR.
Scanned decode_text(Scan scan, std::uint8_t* from, std::uint8_t* end);

}  // namespace varfile::scan
