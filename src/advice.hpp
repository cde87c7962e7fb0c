// What the program tells of a file from its bytes alone, for a caller that
// chooses the options before a run (the page): which way the file
// converts, and the -u and -l that suit a text. A run's notes point to the
// same options; the one on LF speaks only of texts without any CR, whose
// lines all end in LF alone, while -l is advised for any line that does.
#pragma once

#include <cstdint>
#include <span>

namespace advice {

enum class Kind : std::uint8_t { text, variable };

// A file that begins with the signature of a model is a calculator
// variable and converts to the PC; anything else is a PC text.
Kind kind_of(std::span<const std::uint8_t> file);

struct TextOptions {
  bool utf8 = false;          // -u: the text holds UTF-8 characters beyond ASCII
  bool lf_line_ends = false;  // -l: at least one of its lines ends in LF alone
};

// For a PC text, as far as a conversion reads it: up to its first zero byte.
TextOptions text_options(std::span<const std::uint8_t> text);

}  // namespace advice
