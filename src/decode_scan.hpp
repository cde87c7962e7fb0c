// The scans that decode calculator text in place, for the reader in
// varfile.cpp: one portable, and vector ones on x86-64.
#pragma once

#include <cstdint>

#include "varfile.hpp"

namespace varfile::scan {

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
