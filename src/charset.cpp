/*
 * Converts text between UTF-8 and the calculator's one-byte characters, in both directions. The
 * lookup tables are built at compile time from the characters array, so both directions draw on
 * one source. Text and whole names go through convert, which copies plain runs with a kernel,
 * looks up two-byte characters in a table, leaves the rest to decode_one and calculator_byte, and
 * stops at the first character it must refuse. The overlined x and y are handled apart throughout,
 * because each is one calculator byte but two characters in UTF-8.
 */
#include "charset.hpp"

#include <algorithm>
#include <cstring>

#include "kernels.hpp"

namespace charset {
namespace {

struct Entry {
  char32_t character;
  std::uint8_t byte;
};

// Every byte but the terminator and the two overlined letters, by character.
constexpr std::size_t single_characters = 253;
// Sorted by character because calculator_byte searches it by halves. The count of 253 is the 256
// byte values less byte 0 and the two overlined letters, which no single character stands for.
constexpr auto by_character = [] {
  std::array<Entry, single_characters> entries{};
  std::size_t n = 0;
  for (unsigned byte = 1; byte < characters.size(); ++byte) {
    if (byte == x_bar || byte == y_bar) continue;
    entries[n++] = {characters[byte], static_cast<std::uint8_t>(byte)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.character < b.character; });
  return entries;
}();
// Sorting puts equal characters side by side, so comparing neighbours finds any duplicate. With
// one, the way back from a character to its byte would be ambiguous.
static_assert(std::adjacent_find(by_character.begin(), by_character.end(),
                                 [](const Entry& a, const Entry& b) {
                                   return a.character == b.character;
                                 }) == by_character.end(),
              "each character has one byte");

// The calculator byte of each character below U+0800, which UTF-8 writes in
// one or two bytes; 0 where there is none.
constexpr char32_t direct_limit = 0x800;
// 0 can mean "none" because by_character leaves out byte 0.
constexpr auto direct_bytes = [] {
  std::array<std::uint8_t, direct_limit> bytes{};
  for (const Entry& entry : by_character)
    if (entry.character < direct_limit) bytes[entry.character] = entry.byte;
  return bytes;
}();

// ASCII characters that are their own calculator byte; the rest of ASCII
// (vertical tab, most control codes, DEL) has none.
constexpr auto ascii_is_byte = [] {
  std::array<bool, 128> is_byte{};
  for (unsigned byte = 1; byte < is_byte.size(); ++byte) is_byte[byte] = characters[byte] == byte;
  return is_byte;
}();

// Bytes past size are padding that to_utf8 copies along and then overwrites or leaves beyond its
// returned length.
struct alignas(8) Utf8 {
  std::array<char, max_utf8_per_byte> bytes;
  std::uint8_t size;
};

// Checks nothing, so c has to be a valid code point. U+20AC, for example, takes the three-byte
// branch and gives E2 82 AC.
constexpr Utf8 encode(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c)}, 1};
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
  if (c < 0x10000)
    return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))},
            3};
  return {{static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
           static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))},
          4};
}

// An overlined letter is spelled as its one-byte letter followed by the two bytes of the combining
// overline, hence the size of 3.
constexpr auto utf8_table = [] {
  std::array<Utf8, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    table[byte] = encode(characters[byte]);
    if (byte == x_bar || byte == y_bar) {
      const Utf8 overline = encode(combining_overline);
      table[byte].bytes[1] = overline.bytes[0];
      table[byte].bytes[2] = overline.bytes[1];
      table[byte].size = 3;
    }
  }
  return table;
}();

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool starts_with_byte_order_mark(std::span<const std::uint8_t> in) {
  return in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}

// Line and column of the character at offset at, counted from offset start:
// LF, CR LF and a lone CR each end a line.
Problem locate(std::span<const std::uint8_t> in, std::size_t start, std::size_t at) {
  Problem where;
  where.line = 1;
  where.column = 1;
  for (std::size_t i = start; i < at; ++i) {
    const std::uint8_t byte = in[i];
    if (byte == '\n' || (byte == '\r' && (i + 1 >= in.size() || in[i + 1] != '\n'))) {
      ++where.line;
      where.column = 1;
    } else if (byte != '\r' && !is_continuation(byte)) {
      ++where.column;
    }
  }
  return where;
}

// Ends without a problem at the end of in, at a zero byte or when out is full. An out as long as
// in is always enough, since every byte put out uses up at least one byte of input.
Converted convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, bool drop_mark) {
  const std::size_t start = drop_mark && starts_with_byte_order_mark(in) ? 3 : 0;
  Converted result;
  std::size_t i = start;
  std::size_t w = 0;
  bool after_letter = false;  // the last byte put out is an x or y that an overline may follow
  const auto fail = [&](Problem::Kind kind, char32_t character) {
    // i still points at the refused character here, and written covers only what was converted
    // before it.
    result.problem = locate(in, start, i);
    result.problem.kind = kind;
    result.problem.character = character;
    result.written = w;
    return result;
  };
  const kernels::Scan scan = kernels::fastest_scan();
  while (i < in.size() && w < out.size()) {
    // The run is limited to the shorter of what is left of in and out, so the kernel cannot write
    // past out.
    const std::size_t run = kernels::copy_plain_run(
        scan, in.subspan(i, std::min(in.size() - i, out.size() - w)), &out[w]);
    if (run > 0) {
      i += run;
      w += run;
      after_letter = out[w - 1] == 'x' || out[w - 1] == 'y';
      if (i == in.size() || w == out.size()) break;
    }
    const std::uint8_t byte = in[i];
    if (byte < 0x80) {
      // What follows the zero byte is neither converted nor checked.
      if (byte == 0) break;  // the end of the text
      if (!ascii_is_byte[byte]) return fail(Problem::Kind::no_equivalent, byte);
      out[w++] = byte;
      after_letter = byte == 'x' || byte == 'y';
      ++i;
      continue;
    }
    if (byte >= 0xC2 && byte <= 0xDF && i + 1 < in.size() && is_continuation(in[i + 1])) {
      // Two bytes: most accented letters, told straight from their table.
      const char32_t character = (byte & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
      const std::uint8_t calculator = direct_bytes[character];
      // C3 A9 gives U+00E9 and is looked up directly. A 0 is not yet a refusal: the character may
      // be the overline, which the general path below composes with its letter.
      if (calculator != 0) {
        out[w++] = calculator;
        after_letter = false;
        i += 2;
        continue;
      }
    }
    const Decoded decoded = decode_one(in.subspan(i));
    if (decoded.kind != Decoded::Kind::character) return fail(Problem::Kind::not_utf8, 0);
    // The letter is already in out, so its byte is replaced and w stays where it is. Clearing
    // after_letter keeps a second overline from composing again.
    if (decoded.character == combining_overline && after_letter) {
      out[w - 1] = out[w - 1] == 'x' ? x_bar : y_bar;
      after_letter = false;
    } else if (const auto calculator = calculator_byte(decoded.character)) {
      out[w++] = *calculator;
      after_letter = false;
    } else {
      return fail(Problem::Kind::no_equivalent, decoded.character);
    }
    i += decoded.length;
  }
  result.written = w;
  return result;
}

}  // namespace

// Returns nothing for U+0000, and never an overlined letter, since those need two characters.
std::optional<std::uint8_t> calculator_byte(char32_t character) {
  if (character < direct_limit) {
    const std::uint8_t byte = direct_bytes[character];
    if (byte == 0) return std::nullopt;
    return byte;
  }
  const auto* found = std::lower_bound(
      by_character.begin(), by_character.end(), character,
      [](const Entry& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == by_character.end() || found->character != character) return std::nullopt;
  return found->byte;
}

// The view points into the constant table and stays valid for the whole run of the program.
std::string_view utf8_of(std::uint8_t byte) {
  const Utf8& utf8 = utf8_table[byte];
  return {utf8.bytes.data(), utf8.size};
}

Decoded decode_one(std::span<const std::uint8_t> bytes) {
  Decoded result;
  if (bytes.empty()) {
    result.kind = Decoded::Kind::incomplete;
    return result;
  }
  const std::uint8_t lead = bytes[0];
  // The length stays 1 unless a whole multi-byte character is read, even when several bytes
  // matched before the one that failed.
  result.length = 1;
  if (lead < 0x80) {
    result.kind = Decoded::Kind::character;
    result.character = lead;
    return result;
  }
  std::size_t length = 0;
  char32_t character = 0;
  // The second byte's range rules out overlong forms, surrogates and code
  // points above U+10FFFF.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    // E0 9F BF would come to U+07FF, which fits in two bytes, and ED A0 80 to U+D800, the first
    // surrogate.
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    // F0 8F BF BF would come to U+FFFF, which fits in three bytes, and F4 90 80 80 to U+110000.
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return result;  // a continuation byte, an overlong lead or no lead at all
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Incomplete means that the bytes ran out while all of them still fitted: E2 82 at the end is
    // incomplete, while E2 41 is not UTF-8.
    if (k >= bytes.size()) {
      result.kind = Decoded::Kind::incomplete;
      return result;
    }
    const std::uint8_t next = bytes[k];
    const std::uint8_t low = k == 1 ? second_low : 0x80;
    const std::uint8_t high = k == 1 ? second_high : 0xBF;
    if (next < low || next > high) return result;
    // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    character = character << 6 | (next & 0x3Fu);
  }
  result.kind = Decoded::Kind::character;
  result.character = character;
  result.length = length;
  return result;
}

Converted from_utf8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  return convert(in, out, true);
}

// out must have room for max_utf8_per_byte bytes for each byte of the text. A zero byte does not
// end the text here.
std::size_t to_utf8(std::span<const std::uint8_t> calculator_text, std::uint8_t* out) {
  std::uint8_t* o = out;
  const std::uint8_t* p = calculator_text.data();
  const std::uint8_t* const end = p + calculator_text.size();
  const kernels::Scan scan = kernels::fastest_scan();
  while (p < end) {
    const std::size_t run =
        kernels::copy_plain_run(scan, {p, static_cast<std::size_t>(end - p)}, o);
    p += run;
    o += run;
    if (p == end) break;
    const Utf8& utf8 = utf8_table[*p++];
    // Copies the full array whatever the size, so even the last character needs that full room; o
    // then moves on by the real size only.
    std::memcpy(o, utf8.bytes.data(), max_utf8_per_byte);
    o += utf8.size;
  }
  return static_cast<std::size_t>(o - out);
}

std::optional<std::string> to_calculator(std::string_view utf8) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                         utf8.size());
  std::string calculator(utf8.size(), '\0');
  // A byte order mark is not dropped from a name, so it has to convert like any other character or
  // the name is refused.
  const Converted converted =
      convert(in, {reinterpret_cast<std::uint8_t*>(calculator.data()), calculator.size()}, false);
  // A zero byte would end the conversion early; a name cannot hold one.
  if (converted.problem.kind != Problem::Kind::none ||
      (!utf8.empty() && std::memchr(utf8.data(), 0, utf8.size()) != nullptr))
    return std::nullopt;
  calculator.resize(converted.written);
  return calculator;
}

// Converts only as much of the name as fits and reports in pc_bytes how much of the UTF-8 that
// took.
std::optional<NamePrefix> calculator_prefix(std::string_view utf8, std::size_t max_characters) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                         utf8.size());
  NamePrefix prefix;
  std::size_t i = 0;
  while (i < in.size()) {
    const Decoded decoded = decode_one(in.subspan(i));
    if (decoded.kind != Decoded::Kind::character) return std::nullopt;
    const char last = prefix.calculator.empty() ? '\0' : prefix.calculator.back();
    // Tested before the limit, so an overline after the last letter that fits still belongs to it:
    // with a limit of 8, "abcdefgx" and an overline give 8 calculator bytes from 10 bytes of
    // UTF-8. For this the character after the limit is decoded too, and the name is refused if
    // that one is not UTF-8.
    if (decoded.character == combining_overline && (last == 'x' || last == 'y')) {
      prefix.calculator.back() = static_cast<char>(last == 'x' ? x_bar : y_bar);
    } else {
      if (prefix.calculator.size() == max_characters) break;
      const auto byte = calculator_byte(decoded.character);
      if (!byte) return std::nullopt;
      prefix.calculator += static_cast<char>(*byte);
    }
    i += decoded.length;
  }
  prefix.pc_bytes = i;
  return prefix;
}

// Counts code points, so unlike in calculator_prefix an overline is one of its own. A shorter text
// gives its full length, and bytes after the prefix are not looked at.
std::optional<std::size_t> utf8_prefix(std::string_view utf8, std::size_t max_characters) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                         utf8.size());
  std::size_t length = 0;
  for (std::size_t taken = 0; taken < max_characters && length < in.size(); ++taken) {
    const Decoded decoded = decode_one(in.subspan(length));
    if (decoded.kind != Decoded::Kind::character) return std::nullopt;
    length += decoded.length;
  }
  return length;
}

bool has_high_bytes(std::span<const std::uint8_t> bytes) {
  // An OR over all bytes: no branch in the loop, so it vectorizes.
  std::uint8_t any = 0;
  for (const std::uint8_t byte : bytes) any = static_cast<std::uint8_t>(any | byte);
  return (any & 0x80) != 0;
}

bool has_utf8_beyond_ascii(std::span<const std::uint8_t> bytes) {
  // Pure ASCII has to be answered here, because the loop below would run through it and return
  // true.
  if (!has_high_bytes(bytes)) return false;
  const kernels::Scan scan = kernels::fastest_scan();
  for (std::size_t i = 0; i < bytes.size();) {
    i += kernels::ascii_run(scan, bytes.subspan(i));
    if (i == bytes.size()) break;
    // For these leads any continuation byte is valid, so no narrower range needs checking.
    if (bytes[i] >= 0xC2 && bytes[i] <= 0xDF && i + 1 < bytes.size() &&
        is_continuation(bytes[i + 1])) {
      i += 2;  // the common case, told without decoding
      continue;
    }
    const Decoded decoded = decode_one(bytes.subspan(i));
    // One bad sequence decides against the whole text, also one cut off at its end: "caf" followed
    // by a lone E9 is not UTF-8.
    if (decoded.kind != Decoded::Kind::character) return false;
    i += decoded.length;
  }
  return true;
}

}  // namespace charset
