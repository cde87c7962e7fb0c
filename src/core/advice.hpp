// What the program tells of a file from its bytes alone, for a caller that
// chooses the options before a run (the page): which way the file
// converts, and the -u, -w and -l that suit a text. A run's notes point to the
// same options; the one on LF speaks only of texts without any CR, whose
// lines all end in LF alone, while -l is advised for any line that does.
#pragma once

#include <cstdint>
#include <span>

namespace advice {

enum class Content : std::uint8_t { text, variable };

// A file that begins with the signature of a model is a calculator
// variable and converts to the PC; anything else is a PC text.
Content kind_of(std::span<const std::uint8_t> file);

// What a text's bytes show it to be.
enum class TextLooks : std::uint8_t {
  ascii,        // nothing beyond ASCII: every option reads it alike
  utf8,         // UTF-8 characters beyond ASCII, or its byte-order mark
  utf16,        // a UTF-16 byte-order mark, either byte order
  windows1252,  // bytes beyond ASCII that are not UTF-8
};

struct TextOptions {
  bool utf8 = false;          // -u: a UTF-8 or UTF-16 text
  bool windows1252 = false;   // -w: a Windows-1252 text
  bool lf_line_ends = false;  // -l: at least one of its lines ends in LF alone
  TextLooks encoding = TextLooks::ascii;
};

// For a PC text, as far as a conversion reads it: up to its first zero
// byte, or zero character of UTF-16.
TextOptions text_options(std::span<const std::uint8_t> text);

}  // namespace advice
