#include "charset.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "kernels.hpp"

#include "charset_data.hpp"

namespace charset {
namespace {

struct Entry {
  char32_t character;
  std::uint8_t byte;
};

// Every byte but the terminator and the two overlined letters, by character.
constexpr std::size_t single_characters = 253;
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
static_assert(std::adjacent_find(by_character.begin(), by_character.end(),
                                 [](const Entry& a, const Entry& b) {
                                   return a.character == b.character;
                                 }) == by_character.end(),
              "each character has one byte");

// The calculator character that a base and a mark compose to, in
// canonical composition, in a table: every base that composes is ASCII and
// every mark lies in U+0300 to U+033F. 0 where there is none.
constexpr char32_t first_composing_mark = 0x300;
constexpr std::size_t composing_marks = 0x40;
static_assert(std::all_of(std::begin(data::compositions), std::end(data::compositions),
                          [](const data::Composition& entry) {
                            return entry.base < 128 && entry.mark >= first_composing_mark &&
                                   entry.mark < first_composing_mark + composing_marks;
                          }));
constexpr auto composition_table = [] {
  std::array<std::uint8_t, 128 * composing_marks> table{};
  for (const data::Composition& entry : data::compositions)
    table[entry.base * composing_marks + (entry.mark - first_composing_mark)] = entry.byte;
  return table;
}();

constexpr std::uint8_t composition(char32_t base, char32_t mark) {
  if (base >= 128 || mark < first_composing_mark || mark >= first_composing_mark + composing_marks)
    return 0;
  return composition_table[base * composing_marks + (mark - first_composing_mark)];
}

// The canonical decomposition of a code point outside the calculator's set
// that is part of one of its characters; first is 0 where it is not one.
constexpr data::Decomposition decomposition(char32_t character) {
  if (character < std::begin(data::decompositions)->character) return {character, 0, 0};
  const data::Decomposition* found = std::lower_bound(
      std::begin(data::decompositions), std::end(data::decompositions), character,
      [](const data::Decomposition& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == std::end(data::decompositions) || found->character != character)
    return {character, 0, 0};
  return *found;
}

constexpr std::uint8_t listed_byte(char32_t character) {
  const auto* found = std::lower_bound(
      by_character.begin(), by_character.end(), character,
      [](const Entry& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == by_character.end() || found->character != character) return 0;
  return found->byte;
}

// The byte of the character that canonical composition makes of one code
// point: its own, or that of its decomposition; 0 where there is none.
constexpr std::uint8_t composed_byte(char32_t character) {
  if (const std::uint8_t byte = listed_byte(character)) return byte;
  const data::Decomposition parts = decomposition(character);
  if (parts.first == 0) return 0;
  return parts.second == 0 ? listed_byte(parts.first) : composition(parts.first, parts.second);
}

// The blocks of sixteen code points of the Basic Multilingual Plane that
// hold a mark, and those that hold nothing else, a bit each: most
// characters are told from them at once.
struct MarkBlocks {
  std::array<std::uint64_t, 64> some{};
  std::array<std::uint64_t, 64> all{};
};
constexpr MarkBlocks mark_blocks = [] {
  MarkBlocks blocks;
  for (const std::uint32_t range : data::mark_ranges) {
    const char32_t first = range >> 11;
    const char32_t last = first + (range & 0x7FFu);
    for (char32_t c = first; c <= last && c < 0x10000; c += 16 - (c & 15)) {
      const std::uint64_t bit = std::uint64_t{1} << (c >> 4 & 63);
      blocks.some[c >> 10] |= bit;
      if ((c & 15) == 0 && last - c >= 15) blocks.all[c >> 10] |= bit;
    }
  }
  return blocks;
}();

// The calculator byte of each character below U+0800, which UTF-8 writes in
// one or two bytes; 0 where there is none.
constexpr char32_t direct_limit = 0x800;
constexpr auto direct_bytes = [] {
  std::array<std::uint8_t, direct_limit> bytes{};
  for (char32_t character = 1; character < direct_limit; ++character)
    bytes[character] = composed_byte(character);
  return bytes;
}();

struct alignas(8) Utf8 {
  std::array<char, max_utf8_per_byte> bytes;
  std::uint8_t size;
};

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

// The characters of Windows-1252 at 0x80 to 0x9F, where it differs from
// Latin-1; 0 for the five bytes it leaves undefined.
constexpr std::uint8_t first_c1 = 0x80;
constexpr std::array<char32_t, 32> windows1252_c1 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// What a twin holds for what is no character of a UTF-16 text: a byte
// that UTF-8 never holds.
constexpr std::uint8_t not_a_character = 0xFF;

bool starts_with_byte_order_mark(std::span<const std::uint8_t> in) {
  return in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}

// Marks begin at U+0300, whose UTF-8 lead byte is this.
constexpr std::uint8_t first_mark_lead = 0xCC;

// Control characters end a combining sequence: a mark after one has no base.
bool takes_marks(char32_t character) {
  return character >= 0x20 && !(character >= 0x7F && character < 0xA0);
}

// The marks that a mark stands for in canonical decomposition (U+0341 is
// U+0301); most stand for themselves.
std::u32string_view parts_of_mark(const char32_t& mark, std::array<char32_t, 2>& parts) {
  const data::Decomposition decomposed = decomposition(mark);
  if (decomposed.first == 0 || !is_mark(decomposed.first)) return {&mark, 1};
  parts = {decomposed.first, decomposed.second};
  return {parts.data(), decomposed.second == 0 ? std::size_t{1} : std::size_t{2}};
}

// What people type for characters the calculator lacks and that have no
// decomposition into its characters: the typographer's quotation marks,
// dashes and blanks, characters of no width, and a few symbols and letters.
struct Typed {
  char32_t first;
  char32_t last;
  std::string_view text;  // calculator bytes; empty: the character is dropped
};
constexpr Typed typed[] = {
    {0x00A0, 0x00A0, " "},     // no-break space
    {0x0132, 0x0132, "IJ"},    //
    {0x0133, 0x0133, "ij"},    //
    {0x0141, 0x0141, "L"},     // L with stroke
    {0x0142, 0x0142, "l"},     //
    {0x0152, 0x0152, "OE"},    //
    {0x0153, 0x0153, "oe"},    //
    {0x03BC, 0x03BC, "\xB5"},  // Greek mu: the calculator's micro sign
    {0x2000, 0x200A, " "},     // the blanks of typesetting
    {0x200B, 0x200D, ""},      // zero width space, non-joiner, joiner
    {0x2010, 0x2015, "-"},     // hyphens and dashes
    {0x2018, 0x201B, "'"},     // single quotation marks
    {0x201C, 0x201F, "\""},    // double quotation marks
    {0x2022, 0x2022, "\xB7"},  // bullet: the middle dot
    {0x202F, 0x202F, " "},     // narrow no-break space
    {0x2032, 0x2032, "'"},     // prime
    {0x2033, 0x2033, "\""},    // double prime
    {0x2039, 0x203A, "'"},     // single angle quotation marks
    {0x205F, 0x205F, " "},     // medium mathematical space
    {0x2060, 0x2060, ""},      // word joiner
    {0x20AC, 0x20AC, "EUR"},   // euro sign
    {0x220F, 0x220F, "\x8B"},  // n-ary product: capital pi
    {0x2211, 0x2211, "\x8E"},  // n-ary summation: capital sigma
    {0x3000, 0x3000, " "},     // ideographic space
    {0xFEFF, 0xFEFF, ""},      // zero width no-break space, after the start
};
static_assert(std::is_sorted(std::begin(typed), std::end(typed),
                             [](const Typed& a, const Typed& b) { return a.last < b.first; }));

// The nearest calculator text of a character without a byte of its own.
struct Nearest {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t size = 0;
};

static_assert(std::all_of(std::begin(typed), std::end(typed), [](const Typed& entry) {
  return entry.text.size() <= Nearest{}.bytes.size();
}));

// The character's compatibility decomposition in calculator bytes, from
// the generated runs; false when the calculator lacks part of it.
bool decomposed_nearest(char32_t character, Nearest& nearest) {
  const data::NearestRun* after =
      std::upper_bound(std::begin(data::nearest_runs), std::end(data::nearest_runs), character,
                       [](char32_t wanted, const data::NearestRun& run) {
                         return wanted < run.first_and_count >> 11;
                       });
  if (after == std::begin(data::nearest_runs)) return false;
  const data::NearestRun& run = after[-1];
  const char32_t offset = character - (run.first_and_count >> 11);
  if (offset > (run.first_and_count & 0x7FFu)) return false;
  const std::uint8_t* bytes = &data::nearest_bytes[run.offset];
  switch (run.kind) {
    case 1:
      nearest.bytes[0] = static_cast<std::uint8_t>(bytes[0] + offset);
      nearest.size = 1;
      break;
    case 2:
      nearest.bytes[0] = bytes[offset % 2];
      nearest.size = 1;
      break;
    default:
      std::copy_n(bytes, run.size, nearest.bytes.begin());
      nearest.size = run.size;
      break;
  }
  return true;
}

bool typed_nearest(char32_t character, Nearest& nearest) {
  const Typed* found =
      std::lower_bound(std::begin(typed), std::end(typed), character,
                       [](const Typed& entry, char32_t wanted) { return entry.last < wanted; });
  if (found == std::end(typed) || character < found->first) return false;
  nearest.size = std::min(found->text.size(), nearest.bytes.size());
  std::copy_n(found->text.begin(), nearest.size, nearest.bytes.begin());
  return true;
}

// Places in a text as problems name them, found walking forward only, so
// that the text is walked once however many places are asked for. LF,
// CR LF and a lone CR each end a line.
class Places {
 public:
  Places(std::span<const std::uint8_t> text, std::size_t start) : text_(text), at_(start) {}

  // The line and column of the character at offset, at or after the last one asked for.
  Problem at(std::size_t offset) {
    while (at_ < offset) {
      const std::uint8_t byte = text_[at_];
      if (byte >= 0x80) {
        at_ += decode_one(text_.subspan(at_)).length;  // a character, or one ill-formed subsequence
        ++column_;
        continue;
      }
      if (byte == '\n' || (byte == '\r' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n'))) {
        ++line_;
        column_ = 1;
      } else if (byte != '\r') {
        ++column_;
      }
      ++at_;
    }
    Problem place;
    place.line = line_;
    place.column = column_;
    return place;
  }

 private:
  std::span<const std::uint8_t> text_;
  std::size_t at_;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

// UTF-8 to calculator bytes, one combining character sequence at a time:
// a character and the marks after it.
class Converter {
 public:
  Converter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, bool drop_mark,
            Lacking lacking)
      : in_(in),
        out_(out),
        lacking_(lacking),
        start_(drop_mark && starts_with_byte_order_mark(in) ? 3 : 0),
        i_(start_),
        places_(in, i_) {}

  Converted run() {
    const kernels::Table& kernel = kernels::active();
    while (i_ < in_.size() && w_ < out_.size()) {
      const std::size_t run = kernel.copy_plain_run(
          in_.subspan(i_, std::min(in_.size() - i_, out_.size() - w_)), &out_[w_]);
      i_ += run;
      w_ += run;
      if (i_ == in_.size()) break;
      if (w_ == out_.size()) {
        // The last character takes the marks after it along.
        if (!mark_at(i_) || !follows_base()) break;
        --i_;
        --w_;
      }
      const std::uint8_t byte = in_[i_];
      if (byte == 0) {  // the end of the text
        result_.ended = true;
        break;
      }
      if (byte >= 0xC2 && byte <= 0xDF && i_ + 1 < in_.size() && is_continuation(in_[i_ + 1]) &&
          (i_ + 2 == in_.size() || in_[i_ + 2] < first_mark_lead)) {
        // Two bytes and no mark after them: most accented letters, told
        // straight from their table.
        const char32_t character = (byte & 0x1Fu) << 6 | (in_[i_ + 1] & 0x3Fu);
        if (const std::uint8_t calculator = direct_bytes[character]) {
          out_[w_++] = calculator;
          i_ += 2;
          continue;
        }
        // The one mark after an ASCII letter, composed with it: x-bar, or
        // a decomposed accented letter.
        if (follows_base()) {
          if (const std::uint8_t composed = composition(in_[i_ - 1], character)) {
            out_[w_ - 1] = composed;
            i_ += 2;
            continue;
          }
        }
      }
      sequence();
    }
    result_.written = w_;
    result_.read = i_;
    return std::move(result_);
  }

 private:
  bool mark_at(std::size_t at) const {
    if (in_[at] < first_mark_lead) return false;
    const Decoded decoded = decode_one(in_.subspan(at));
    return decoded.kind == Decoded::Kind::character && is_mark(decoded.character);
  }

  // True when a printable ASCII character stands before i_, which the runs
  // put out as one byte: a mark at i_ belongs to it.
  [[nodiscard]] bool follows_base() const {
    return i_ > start_ && in_[i_ - 1] >= 0x20 && in_[i_ - 1] < 0x7F;
  }

  // Converts the character at i_ together with the marks after it.
  void sequence() {
    Decoded decoded = decode_one(in_.subspan(i_));
    if (decoded.kind == Decoded::Kind::character && is_mark(decoded.character) && follows_base()) {
      // The mark belongs to the ASCII character a run put out before it.
      --i_;
      --w_;
      decoded = decode_one(in_.subspan(i_));
    }
    if (decoded.kind != Decoded::Kind::character) {
      // Decoding goes on after the maximal ill-formed subsequence.
      problem(Problem::Kind::not_utf8, 0, i_);
      i_ += decoded.length;
      return;
    }
    const char32_t base = decoded.character;
    const std::size_t marks_begin = i_ + decoded.length;
    std::size_t end = marks_begin;
    std::size_t marks = 0;
    std::array<char32_t, 2> first{};     // the first two marks
    std::array<std::size_t, 2> where{};  // and their offsets
    while (takes_marks(base) && end < in_.size() && in_[end] >= first_mark_lead) {
      const Decoded next = decode_one(in_.subspan(end));
      if (next.kind != Decoded::Kind::character || !is_mark(next.character)) break;
      if (marks < first.size()) {
        first[marks] = next.character;
        where[marks] = end;
      }
      ++marks;
      end += next.length;
    }
    const std::size_t begin = i_;
    i_ = end;
    if (marks <= 1) {
      if (const auto byte = composed(base, marks == 1 ? first[0] : 0)) {
        out_[w_++] = *byte;
        return;
      }
    }
    if (lacking_ == Lacking::nearest) {
      replace(base, begin, marks_begin, end);
      return;
    }
    // Taken as written: the first code point without a byte is named, an x
    // or y taking its overline or macron as today.
    if (!calculator_byte(base)) {
      problem(Problem::Kind::no_equivalent, base, begin);
      return;
    }
    const std::size_t k = (base == 'x' || base == 'y') &&
                                  (first[0] == combining_overline || first[0] == combining_macron)
                              ? 1
                              : 0;
    problem(Problem::Kind::no_equivalent, first[k], where[k]);
  }

  // The byte of a character and at most one mark after it, composed.
  static std::optional<std::uint8_t> composed(char32_t base, char32_t mark) {
    if (mark == 0) return calculator_byte(base);
    // Canonically, a base of two code points and a mark are three: no
    // character of the calculator.
    const data::Decomposition parts = decomposition(base);
    if (parts.second != 0) return std::nullopt;
    std::array<char32_t, 2> mark_parts{};
    const std::u32string_view marks = parts_of_mark(mark, mark_parts);
    if (marks.size() != 1) return std::nullopt;
    if (const std::uint8_t byte = composition(parts.first != 0 ? parts.first : base, marks[0]))
      return byte;
    return std::nullopt;
  }

  // Puts in the nearest calculator text of the sequence [begin, end), whose
  // base is followed by marks from marks_begin.
  void replace(char32_t base, std::size_t begin, std::size_t marks_begin, std::size_t end) {
    Nearest nearest;
    bool found = true;
    if (const auto byte = calculator_byte(base)) {
      nearest.bytes[0] = *byte;
      nearest.size = 1;
    } else if (!is_mark(base)) {  // a mark with no base before it is dropped
      found = decomposed_nearest(base, nearest);
    }
    if (found) {
      // The last character composes with as many of the marks as still give
      // a calculator character; the others are dropped.
      for (std::size_t at = marks_begin; at < end;) {
        const Decoded mark = decode_one(in_.subspan(at));
        at += mark.length;
        std::array<char32_t, 2> parts{};
        for (const char32_t part : parts_of_mark(mark.character, parts)) {
          if (nearest.size == 0) break;
          if (const auto byte = compose(nearest.bytes[nearest.size - 1], part))
            nearest.bytes[nearest.size - 1] = *byte;
        }
      }
    } else if (!typed_nearest(base, nearest)) {
      nearest.bytes[0] = '?';
      nearest.size = 1;
    }
    if (result_.replaced++ == 0) result_.first_replaced = places_.at(begin);
    const std::size_t fits = std::min(nearest.size, out_.size() - w_);
    std::copy_n(nearest.bytes.begin(), fits, &out_[w_]);
    w_ += fits;
  }

  // Counts a problem, and names the first ones with their places.
  void problem(Problem::Kind kind, char32_t character, std::size_t at) {
    Problems& problems = result_.problems;
    ++problems.count;
    if (kind == Problem::Kind::not_utf8) {
      ++problems.not_utf8;
      ++problems.undecodable;
    }
    if (problems.listed.size() < Problems::max_listed) {
      Problem found = places_.at(at);
      found.kind = kind;
      found.character = character;
      if (kind == Problem::Kind::not_utf8) found.byte = in_[at];
      problems.listed.push_back(found);
    }
  }

  std::span<const std::uint8_t> in_;
  std::span<std::uint8_t> out_;
  Lacking lacking_;
  std::size_t start_;  // where the text begins, after a byte-order mark
  std::size_t i_;
  std::size_t w_ = 0;
  Places places_;
  Converted result_;
};

Converted convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, bool drop_mark,
                  Lacking lacking = Lacking::refuse) {
  return Converter(in, out, drop_mark, lacking).run();
}

}  // namespace

std::optional<std::uint8_t> calculator_byte(char32_t character) {
  const std::uint8_t byte =
      character < direct_limit ? direct_bytes[character] : composed_byte(character);
  if (byte == 0) return std::nullopt;
  return byte;
}

std::optional<std::uint8_t> compose(std::uint8_t byte, char32_t mark) {
  if (byte == 0 || byte == x_bar || byte == y_bar) return std::nullopt;
  std::array<char32_t, 2> parts{};
  const std::u32string_view marks = parts_of_mark(mark, parts);
  if (marks.size() != 1) return std::nullopt;
  if (const std::uint8_t composed = composition(characters[byte], marks[0])) return composed;
  return std::nullopt;
}

bool is_mark(char32_t character) {
  if (character < 0x300) return false;
  if (character < 0x10000) {
    const unsigned bit = character >> 4 & 63;
    if ((mark_blocks.some[character >> 10] >> bit & 1) == 0) return false;
    if ((mark_blocks.all[character >> 10] >> bit & 1) != 0) return true;
  }
  const std::uint32_t* after =
      std::upper_bound(std::begin(data::mark_ranges), std::end(data::mark_ranges), character,
                       [](char32_t wanted, std::uint32_t range) { return wanted < range >> 11; });
  return after != std::begin(data::mark_ranges) &&
         character - (after[-1] >> 11) <= (after[-1] & 0x7FFu);
}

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
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return result;  // a continuation byte, an overlong lead or no lead at all
  }
  for (std::size_t k = 1; k < length; ++k) {
    // What was read so far is the maximal subpart of an ill-formed sequence.
    result.length = k;
    if (k >= bytes.size()) {
      result.kind = Decoded::Kind::incomplete;
      return result;
    }
    const std::uint8_t next = bytes[k];
    const std::uint8_t low = k == 1 ? second_low : 0x80;
    const std::uint8_t high = k == 1 ? second_high : 0xBF;
    if (next < low || next > high) return result;
    character = character << 6 | (next & 0x3Fu);
  }
  result.kind = Decoded::Kind::character;
  result.character = character;
  result.length = length;
  return result;
}

Converted from_utf8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    Lacking lacking) {
  return convert(in, out, true, lacking);
}

std::optional<ByteOrderMark> starting_mark(std::span<const std::uint8_t> text) {
  if (starts_with_byte_order_mark(text)) return ByteOrderMark{Encoding::utf8, 3};
  if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE)
    return ByteOrderMark{Encoding::utf16le, 2};
  if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF)
    return ByteOrderMark{Encoding::utf16be, 2};
  return std::nullopt;
}

std::string_view mark_bytes(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf8: return "EF BB BF";
    case Encoding::utf16le: return "FF FE";
    case Encoding::utf16be: return "FE FF";
    case Encoding::windows1252: break;
  }
  return {};
}

std::vector<std::uint8_t> utf8_twin(std::span<const std::uint8_t> text, Encoding encoding) {
  if (encoding == Encoding::utf8) {
    const auto zero = std::find(text.begin(), text.end(), 0);
    return {text.begin(), zero == text.end() ? zero : zero + 1};
  }
  // A byte of Windows-1252 takes at most three of UTF-8, two of UTF-16
  // three and four of it four; each character is copied as four bytes.
  const std::size_t most =
      encoding == Encoding::windows1252 ? 3 * text.size() : 3 * (text.size() / 2) + 1;
  std::vector<std::uint8_t> twin(most + max_utf8_per_byte);
  std::uint8_t* o = twin.data();
  const auto put = [&o](char32_t character) {
    if (character < 0x80) {
      *o++ = static_cast<std::uint8_t>(character);
      return;
    }
    const Utf8 utf8 = encode(character);
    std::memcpy(o, utf8.bytes.data(), max_utf8_per_byte);
    o += utf8.size;
  };
  const auto done = [&] {
    twin.resize(static_cast<std::size_t>(o - twin.data()));
    return std::move(twin);
  };
  if (encoding == Encoding::windows1252) {
    for (const std::uint8_t byte : text) {
      if (byte == 0) {
        *o++ = 0;
        break;
      }
      if (byte < first_c1 || byte >= first_c1 + windows1252_c1.size()) {
        put(byte);
      } else if (const char32_t character = windows1252_c1[byte - first_c1]) {
        put(character);
      } else {
        *o++ = byte;  // a continuation byte standing alone
      }
    }
    return done();
  }
  const bool big_endian = encoding == Encoding::utf16be;
  const auto unit = [&](std::size_t at) -> char32_t {
    return big_endian ? char32_t{text[at]} << 8 | text[at + 1]
                      : char32_t{text[at + 1]} << 8 | text[at];
  };
  const auto mark = starting_mark(text);
  std::size_t at = mark && mark->encoding == encoding ? mark->size : 0;
  // Four code units at a time while they are ASCII and not zero: the
  // high byte of each is zero and the low one below 0x80 and not zero.
  const std::uint64_t not_ascii = big_endian ? 0x80FF80FF80FF80FFu : 0xFF80FF80FF80FF80u;
  constexpr std::uint64_t ones = 0x0001000100010001u;
  constexpr std::uint64_t highs = 0x8000800080008000u;
  const unsigned low_byte = big_endian ? 1 : 0;
  for (; at + 1 < text.size(); at += 2) {
    while (std::endian::native == std::endian::little && at + 8 <= text.size()) {
      std::uint64_t units = 0;
      std::memcpy(&units, text.data() + at, sizeof units);
      if ((units & not_ascii) != 0 || ((units - ones) & ~units & highs) != 0) break;
      for (unsigned k = 0; k < 4; ++k) o[k] = text[at + 2 * k + low_byte];
      o += 4;
      at += 8;
    }
    if (at + 1 >= text.size()) break;
    const char32_t first = unit(at);
    if (first == 0) {
      *o++ = 0;
      return done();
    }
    if (first < 0xD800 || first >= 0xE000) {
      put(first);
      continue;
    }
    if (first < 0xDC00 && at + 3 < text.size()) {
      const char32_t second = unit(at + 2);
      if (second >= 0xDC00 && second < 0xE000) {
        put(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        at += 2;
        continue;
      }
    }
    *o++ = not_a_character;
  }
  if (at < text.size()) *o++ = not_a_character;  // an odd last byte
  return done();
}

std::span<const std::uint8_t> whole_characters(std::span<const std::uint8_t> text,
                                               Encoding encoding) {
  if (encoding == Encoding::windows1252) return text;
  if (encoding != Encoding::utf8) {
    std::size_t size = text.size() & ~std::size_t{1};
    // A high surrogate last: its low one lies beyond.
    const std::size_t high = encoding == Encoding::utf16be ? 0 : 1;
    if (size >= 2 && (text[size - 2 + high] & 0xFC) == 0xD8) size -= 2;
    return text.first(size);
  }
  // The lead of the last character, at most three bytes back.
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && is_continuation(text[lead - 1])) --lead;
  if (lead == 0) return text;
  --lead;
  if (decode_one(text.subspan(lead)).kind == Decoded::Kind::incomplete) return text.first(lead);
  return text;
}

Converted from_text(std::span<const std::uint8_t> in, Encoding encoding,
                    std::span<std::uint8_t> out, Lacking lacking) {
  if (encoding == Encoding::utf8) return from_utf8(in, out, lacking);
  if (encoding == Encoding::windows1252) {
    if (const auto mark = starting_mark(in)) {
      Converted refused;
      Problem found;
      found.kind = Problem::Kind::foreign_mark;
      found.mark = mark->encoding;
      found.line = 1;
      found.column = 1;
      refused.problems.listed.push_back(found);
      refused.problems.count = 1;
      refused.problems.undecodable = 1;
      return refused;
    }
  }
  const std::vector<std::uint8_t> twin = utf8_twin(in, encoding);
  Converted converted = convert(twin, out, false, lacking);
  // What is not UTF-8 in the twin is what is not of the text's encoding.
  for (Problem& problem : converted.problems.listed) {
    if (problem.kind == Problem::Kind::not_utf8)
      problem.kind = encoding == Encoding::windows1252 ? Problem::Kind::not_windows1252
                                                       : Problem::Kind::not_utf16;
  }
  converted.problems.not_utf8 = 0;
  return converted;
}

std::size_t to_utf8(std::span<const std::uint8_t> calculator_text, std::uint8_t* out) {
  std::uint8_t* o = out;
  const std::uint8_t* p = calculator_text.data();
  const std::uint8_t* const end = p + calculator_text.size();
  const kernels::Table& kernel = kernels::active();
  while (p < end) {
    const std::size_t run = kernel.copy_plain_run({p, static_cast<std::size_t>(end - p)}, o);
    p += run;
    o += run;
    if (p == end) break;
    const Utf8& utf8 = utf8_table[*p++];
    std::memcpy(o, utf8.bytes.data(), max_utf8_per_byte);
    o += utf8.size;
  }
  return static_cast<std::size_t>(o - out);
}

std::optional<std::string> to_calculator(std::string_view utf8) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                         utf8.size());
  std::string calculator(utf8.size(), '\0');
  const Converted converted =
      convert(in, {reinterpret_cast<std::uint8_t*>(calculator.data()), calculator.size()}, false);
  // A zero byte would end the conversion early; a name cannot hold one.
  if (!converted.problems.empty() ||
      (!utf8.empty() && std::memchr(utf8.data(), 0, utf8.size()) != nullptr))
    return std::nullopt;
  calculator.resize(converted.written);
  return calculator;
}

std::optional<NamePrefix> calculator_prefix(std::string_view utf8, std::size_t max_characters) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                         utf8.size());
  NamePrefix prefix;
  prefix.calculator.resize(std::min(max_characters, utf8.size()));
  const Converted converted = convert(
      in, {reinterpret_cast<std::uint8_t*>(prefix.calculator.data()), prefix.calculator.size()},
      false);
  if (!converted.problems.empty()) return std::nullopt;
  prefix.calculator.resize(converted.written);
  prefix.pc_bytes = converted.read;
  return prefix;
}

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
  return kernels::active().has_high_bytes(bytes);
}

bool has_c1_bytes_outside_utf8(std::span<const std::uint8_t> bytes) {
  const kernels::Table& kernel = kernels::active();
  if (!kernel.has_high_bytes(bytes)) return false;
  for (std::size_t i = 0; i < bytes.size();) {
    i += kernel.ascii_run(bytes.subspan(i));
    if (i == bytes.size()) break;
    const Decoded decoded = decode_one(bytes.subspan(i));
    if (decoded.kind != Decoded::Kind::character) {
      for (std::size_t k = i; k < i + decoded.length; ++k)
        if (bytes[k] >= 0x80 && bytes[k] <= 0x9F) return true;
    }
    i += decoded.length;
  }
  return false;
}

bool has_utf8_beyond_ascii(std::span<const std::uint8_t> bytes) {
  const kernels::Table& kernel = kernels::active();
  if (!kernel.has_high_bytes(bytes)) return false;
  for (std::size_t i = 0; i < bytes.size();) {
    i += kernel.ascii_run(bytes.subspan(i));
    if (i == bytes.size()) break;
    if (bytes[i] >= 0xC2 && bytes[i] <= 0xDF && i + 1 < bytes.size() &&
        is_continuation(bytes[i + 1])) {
      i += 2;  // the common case, told without decoding
      continue;
    }
    const Decoded decoded = decode_one(bytes.subspan(i));
    if (decoded.kind != Decoded::Kind::character) return false;
    i += decoded.length;
  }
  return true;
}

}  // namespace charset
