// What the program tells of a file from its bytes alone, for a caller that
// chooses the options before a run (the page, a dropped file, the
// advisor): which way the file converts, whether it is a text at all, and
// the -u, -w and -l that suit a text. A run's notes point to the same
// options; the one on LF speaks only of texts without any CR, whose lines
// all end in LF alone, while -l is advised for any line that does.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
  // UTF-8 that holds bytes outside its sequences, fewer than the sequences:
  // a UTF-8 text with stray bytes, which -u names by their places. Such a
  // text is never read as Windows-1252.
  bool stray_bytes = false;
  // False for a file that no one writes as a text (a picture, say): see
  // looks_like_text.
  bool text = true;
};

// For a PC text, as far as a conversion reads it: up to its first zero
// byte, or zero character of UTF-16. A text is UTF-8 when it starts with
// the UTF-8 mark, or holds a well-formed sequence beyond ASCII and more of
// them than stray bytes; other bytes beyond ASCII are Windows-1252.
TextOptions text_options(std::span<const std::uint8_t> text);

// What a text's bytes beyond ASCII, up to its first zero byte, show it to
// be by that rule, its byte-order mark aside: ASCII, UTF-8 (perhaps with
// stray bytes), or Windows-1252.
struct Beyond {
  TextLooks encoding = TextLooks::ascii;
  bool stray_bytes = false;
};
Beyond beyond_ascii(std::span<const std::uint8_t> text);

// Whether names typed as UTF-8 (the file's, the folder's, the variable's,
// the description) call for -u beside a text that does not ask for it: a
// text of ASCII alone reads alike with it, while without it a name beyond
// ASCII would be stored as its UTF-8 bytes, which the calculator shows as
// other letters. Other texts are read as their bytes call for.
bool names_call_for_utf8(TextLooks text, std::span<const std::string> names);

// How far into a file looks_like_text looks.
inline constexpr std::size_t text_test_size = 512;

// What a file's first bytes hold that no text does: nothing (and so for
// any file that starts with a UTF-16 mark); NUL alone, where a text may
// stop (some programs end one with zeros); or a control byte other than
// tab, LF, FF, CR or a 0x1A that ends the file, with NUL or without (a
// picture, say).
enum class Unlike : std::uint8_t { nothing, zeros, controls };
Unlike unlike_text(std::span<const std::uint8_t> file);

// Whether a file's bytes look like a text: nothing unlike one.
inline bool looks_like_text(std::span<const std::uint8_t> file) {
  return unlike_text(file) == Unlike::nothing;
}

}  // namespace advice
