// The character set of the TI-89, TI-92, TI-92 Plus and Voyage 200, and the
// UTF-8 text of PCs: each calculator byte stands for one Unicode character.
// Here are the table, the composition of a character and its marks, and
// the conversions with the places of their problems; UTF-8 itself is in
// utf8.hpp, the other encodings of PC texts in encodings.hpp, and what -t
// puts in for a character the calculator lacks in nearest.hpp. Pure
// functions over memory; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encodings.hpp"
#include "utf8.hpp"

namespace charset {

// The Unicode character of each calculator byte. Two bytes stand for a
// letter with a combining overline after it: 0x9A is x and 0x9B is y, each
// followed by U+0305 (the statistics symbols x-bar and y-bar). 0x95 and 0x97,
// the exponent E and the imaginary i, lie outside the Basic Multilingual
// Plane. Byte 0 ends a text and stands for nothing.
inline constexpr std::array<char32_t, 256> characters = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005,  0x0006, 0x0007,   // 00
    0x0008, 0x0009, 0x000A, 0x2934, 0x000C, 0x000D,  0x2693, 0x2713,   // 08
    0x25FE, 0x25C2, 0x25B8, 0x25B4, 0x25BE, 0x2190,  0x2192, 0x2191,   // 10
    0x2193, 0x25C0, 0x25B6, 0x2B06, 0x222A, 0x2229,  0x2282, 0x2208,   // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025,  0x0026, 0x0027,   // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D,  0x002E, 0x002F,   // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035,  0x0036, 0x0037,   // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D,  0x003E, 0x003F,   // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,  0x0046, 0x0047,   // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,  0x004E, 0x004F,   // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055,  0x0056, 0x0057,   // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D,  0x005E, 0x005F,   // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065,  0x0066, 0x0067,   // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D,  0x006E, 0x006F,   // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075,  0x0076, 0x0077,   // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,  0x007E, 0x25C6,   // 78
    0x03B1, 0x03B2, 0x0393, 0x03B3, 0x0394, 0x03B4,  0x03B5, 0x03B6,   // 80
    0x03B8, 0x03BB, 0x03BE, 0x03A0, 0x03C0, 0x03C1,  0x03A3, 0x03C3,   // 88
    0x03C4, 0x03C6, 0x03C8, 0x03A9, 0x03C9, 0x1D5A4, 0x212F, 0x1D48A,  // 90
    0x02B3, 0x22BA, 0x0078, 0x0079, 0x2264, 0x2260,  0x2265, 0x2220,   // 98
    0x2026, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5,  0x00A6, 0x00A7,   // A0
    0x221A, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x2212,  0x00AE, 0x00AF,   // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5,  0x00B6, 0x00B7,   // B0
    0x207A, 0x00B9, 0x00BA, 0x00BB, 0x2202, 0x222B,  0x221E, 0x00BF,   // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5,  0x00C6, 0x00C7,   // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,  0x00CE, 0x00CF,   // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5,  0x00D6, 0x00D7,   // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD,  0x00DE, 0x00DF,   // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5,  0x00E6, 0x00E7,   // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,  0x00EE, 0x00EF,   // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5,  0x00F6, 0x00F7,   // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD,  0x00FE, 0x00FF,   // F8
};

inline constexpr char32_t combining_overline = 0x0305;
inline constexpr char32_t combining_macron = 0x0304;
inline constexpr std::uint8_t x_bar = 0x9A;
inline constexpr std::uint8_t y_bar = 0x9B;
inline constexpr char32_t byte_order_mark = 0xFEFF;

// The calculator byte of one character, if it has one: of the character
// that canonical composition (NFC) makes of it, so U+212B ANGSTROM SIGN is
// the byte of A with a ring, and U+0233 is y-bar. x-bar is two characters
// and is not found here.
std::optional<std::uint8_t> calculator_byte(char32_t character);

// Whether a calculator byte is a letter: a to z, A to Z, the Greek letters
// (0x80 to 0x94) and the accented Latin ones (0xC0 to 0xFF but the signs
// for times and division).
constexpr bool is_letter(std::uint8_t byte) {
  constexpr std::uint8_t first_greek = 0x80;
  constexpr std::uint8_t last_greek = 0x94;
  constexpr std::uint8_t first_latin = 0xC0;
  constexpr std::uint8_t times = 0xD7;
  constexpr std::uint8_t divided_by = 0xF7;
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return true;
  if (byte >= first_greek && byte <= last_greek) return true;
  return byte >= first_latin && byte != times && byte != divided_by;
}

// The byte of the character that a calculator byte followed by a combining
// mark composes to, if the calculator has one: e and U+0301 give e acute,
// x and U+0305 or U+0304 give x-bar.
std::optional<std::uint8_t> compose(std::uint8_t byte, char32_t mark);

// True for the combining marks, general category M: they belong to the
// character before them.
bool is_mark(char32_t character);

// The UTF-8 bytes of the character a calculator byte stands for: 1 to 4.
std::string_view utf8_of(std::uint8_t byte);

// Why a text cannot be converted, and where: lines and columns count from
// 1, columns in characters, and bytes that are not UTF-8 count a column for
// each maximal ill-formed subsequence; in a UTF-16 text a lone surrogate or
// an odd last byte counts one.
struct Problem {
  enum class Cause : std::uint8_t {
    none,
    not_utf8,
    no_equivalent,
    not_utf16,        // a lone surrogate, or an odd last byte
    not_windows1252,  // one of the five bytes Windows-1252 leaves undefined
    foreign_mark,     // a Windows-1252 text that starts with another encoding's mark
  };
  Cause kind = Cause::none;
  char32_t character = 0;  // for no_equivalent
  std::uint8_t byte = 0;   // for not_utf8 and not_windows1252: the first byte
  encodings::PcEncoding mark = encodings::PcEncoding::utf8;  // for foreign_mark: whose mark it is
  std::size_t line = 0;
  std::size_t column = 0;
};

// What a column of a place counts: the characters of a UTF-8 text, or the
// bytes of one copied byte for byte.
enum class Columns : std::uint8_t { per_character, per_byte };

// The line and column of the byte at offset in a text, as problems name
// places.
Problem place_of(std::span<const std::uint8_t> text, std::size_t offset, Columns columns);

// The cause's name, as the page reads it and the key of its words names it.
constexpr std::string_view name_of(Problem::Cause kind) {
  using Cause = Problem::Cause;
  switch (kind) {
    case Cause::none: return "none";
    case Cause::not_utf8: return "not_utf8";
    case Cause::no_equivalent: return "no_equivalent";
    case Cause::not_utf16: return "not_utf16";
    case Cause::not_windows1252: return "not_windows1252";
    case Cause::foreign_mark: return "foreign_mark";
  }
  return "";
}

// Every problem of a text, in its order: the first ones with their places,
// and how many there are.
struct Problems {
  static constexpr std::size_t max_listed = 10;
  std::vector<Problem> listed;  // the first max_listed
  std::size_t count = 0;
  std::size_t not_utf8 = 0;  // of them, bytes that are not UTF-8
  // Of them, what is no character of the text's encoding, whichever it is:
  // no nearest character mends these.
  std::size_t undecodable = 0;
  // The text went on beyond what was read or converted: there may be more
  // than count, which is the least there are.
  bool at_least = false;
  [[nodiscard]] bool empty() const { return count == 0; }
};

// What to do with a character the calculator lacks: refuse the text, or
// put in its nearest calculator text (-t).
enum class Lacking : std::uint8_t { refuse, nearest };

// How far a conversion goes once it finds a problem: on to the end, to name
// them all, or no further, for one that only asks whether a text converts.
enum class Reach : std::uint8_t { every_problem, first_problem };

// A character that -t replaced, with the marks after it, and what it became.
struct Replacement {
  std::string character;  // its UTF-8, as the text holds it
  std::string nearest;    // the calculator text put in, as UTF-8; empty where it was dropped
  bool operator==(const Replacement&) const = default;
};

struct Converted {
  std::size_t written = 0;  // calculator bytes put out
  std::size_t read = 0;     // input bytes of UTF-8 taken, a byte-order mark included
  Problems problems;        // none when the text converted
  // With Lacking::nearest: the characters replaced by their nearest or
  // dropped, and where the first was; and those of no near form, written as
  // '?', with the first of them and its place.
  std::size_t replaced = 0;
  Problem first_replaced;
  std::size_t no_near_form = 0;
  Problem first_no_near_form;
  // Each character replaced, dropped or written as '?', once, in the order
  // the text first holds them;
  // at most max_replacements of them.
  static constexpr std::size_t max_replacements = 64;
  std::vector<Replacement> replacements;
  bool ended = false;   // the text ended at a zero character, within the input
  Problem end;          // when it ended so: the place of that zero
  bool filled = false;  // out was full before the text ended
};

// Converts UTF-8 text into calculator bytes. A byte-order mark at the start
// is dropped; the text ends at its first zero byte, and nothing after it is
// looked at. Each character is taken with the combining marks after it and
// composed as canonical composition (NFC) composes it, so e and U+0301 are
// e acute; x or y with U+0305 or U+0304 after it is one byte. The conversion
// stops once out is full, so a caller that only needs to know that a text
// is too long gives it one byte more than it may take; the problems are
// those of the text converted so far.
Converted from_utf8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    Lacking lacking = Lacking::refuse, Reach reach = Reach::every_problem);

// Converts a PC text in the encoding into calculator bytes, as from_utf8
// converts UTF-8; the problems name what is not of the encoding. A
// Windows-1252 text may not start with a mark of another encoding.
Converted from_text(std::span<const std::uint8_t> in, encodings::PcEncoding encoding,
                    std::span<std::uint8_t> out, Lacking lacking = Lacking::refuse,
                    Reach reach = Reach::every_problem);

// Writes the UTF-8 text of calculator bytes into out, which must hold four
// bytes for each of them; returns the number of bytes written.
std::size_t to_utf8(std::span<const std::uint8_t> calculator_text, std::uint8_t* out);
inline constexpr std::size_t max_utf8_per_byte = utf8::max_length;

// A name or description typed on the PC in UTF-8, in calculator bytes,
// composed as in a text: nothing when it is not UTF-8 or holds a character
// the calculator lacks.
std::optional<std::string> to_calculator(std::string_view utf8);

// The first characters of a UTF-8 name, up to max_characters calculator
// bytes: what the calculator stores and how many bytes of the PC's spelling
// they took, the marks of the last character included. Nothing when those
// characters cannot be converted.
struct NamePrefix {
  std::string calculator;
  std::size_t pc_bytes = 0;
};
std::optional<NamePrefix> calculator_prefix(std::string_view utf8, std::size_t max_characters);

}  // namespace charset
