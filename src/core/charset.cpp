#include "charset.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "encodings.hpp"
#include "kernels.hpp"
#include "nearest.hpp"
#include "utf8.hpp"

#include "charset_data.hpp"

namespace charset {
namespace {

using utf8::decode_one;
using utf8::Decoded;
using utf8::is_continuation;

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

constexpr auto utf8_table = [] {
  std::array<utf8::Encoded, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    table[byte] = utf8::encode(characters[byte]);
    if (byte == x_bar || byte == y_bar) {
      const utf8::Encoded overline = utf8::encode(combining_overline);
      table[byte].bytes[1] = overline.bytes[0];
      table[byte].bytes[2] = overline.bytes[1];
      table[byte].size = 3;
    }
  }
  return table;
}();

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

// Places in a text as problems name them, found walking forward only, so
// that the text is walked once however many places are asked for. LF,
// CR LF and a lone CR each end a line; a column is a UTF-8 character, or
// a byte of a text read byte for byte.
class Places {
 public:
  Places(std::span<const std::uint8_t> text, std::size_t start,
         Columns columns = Columns::per_character)
      : text_(text), at_(start), characters_(columns == Columns::per_character) {}

  // The line and column of the character at offset, at or after the last one asked for.
  Problem at(std::size_t offset) {
    while (at_ < offset) {
      const std::uint8_t byte = text_[at_];
      if (byte >= 0x80 && characters_) {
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
  bool characters_;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
};

// UTF-8 to calculator bytes, one combining character sequence at a time:
// a character and the marks after it. Or Windows-1252, whose every byte is
// a character and none a mark: read byte for byte as its UTF-8 twin reads.
class Converter {
 public:
  enum class Source : std::uint8_t { utf8, windows1252 };

  Converter(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, bool drop_mark,
            Lacking lacking, Reach reach, Source source = Source::utf8)
      : in_(in),
        out_(out),
        lacking_(lacking),
        reach_(reach),
        windows1252_(source == Source::windows1252),
        start_(drop_mark && starts_with_byte_order_mark(in) ? 3 : 0),
        i_(start_),
        places_(in, i_, windows1252_ ? Columns::per_byte : Columns::per_character) {}

  Converted run() {
    const kernels::Table& kernel = kernels::active();
    while (i_ < in_.size() && w_ < out_.size() && !stopped_) {
      const std::size_t run = kernel.copy_plain_run(
          in_.subspan(i_, std::min(in_.size() - i_, out_.size() - w_)), &out_[w_]);
      i_ += run;
      w_ += run;
      if (i_ == in_.size()) break;
      if (w_ == out_.size()) {
        // The last character takes the marks after it along.
        if (windows1252_ || !mark_at(i_) || !follows_base()) break;
        --i_;
        --w_;
      }
      const std::uint8_t byte = in_[i_];
      if (byte == 0) {  // the end of the text
        result_.ended = true;
        result_.end = places_.at(i_);
        break;
      }
      if (windows1252_) {
        windows_character();
        continue;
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
    result_.filled = !result_.ended && !stopped_ && i_ < in_.size();
    return std::move(result_);
  }

 private:
  bool mark_at(std::size_t at) const {
    if (in_[at] < first_mark_lead) return false;
    const Decoded decoded = decode_one(in_.subspan(at));
    return decoded.kind == Decoded::Outcome::character && is_mark(decoded.character);
  }

  // True when a printable ASCII character stands before i_, which the runs
  // put out as one byte: a mark at i_ belongs to it.
  [[nodiscard]] bool follows_base() const {
    return i_ > start_ && in_[i_ - 1] >= 0x20 && in_[i_ - 1] < 0x7F;
  }

  // Converts the Windows-1252 character at i_, which no mark follows: as
  // sequence() converts its UTF-8.
  void windows_character() {
    const std::size_t at = i_++;
    const char32_t character = encodings::windows1252_character(in_[at]);
    if (character == 0) {
      problem(Problem::Cause::not_utf8, 0, at);  // from_text names it not_windows1252
      return;
    }
    if (lacking_ == Lacking::nearest && replaced_again(character)) return;
    if (const auto byte = calculator_byte(character)) {
      out_[w_++] = *byte;
      return;
    }
    if (lacking_ == Lacking::nearest) {
      replace(character, utf8::encode(character).view(), at, i_, i_);
      return;
    }
    problem(Problem::Cause::no_equivalent, character, at);
  }

  // Converts the character at i_ together with the marks after it.
  void sequence() {
    Decoded decoded = decode_one(in_.subspan(i_));
    if (decoded.kind == Decoded::Outcome::character && is_mark(decoded.character) &&
        follows_base()) {
      // The mark belongs to the ASCII character a run put out before it.
      --i_;
      --w_;
      decoded = decode_one(in_.subspan(i_));
    }
    if (decoded.kind != Decoded::Outcome::character) {
      // Decoding goes on after the maximal ill-formed subsequence.
      problem(Problem::Cause::not_utf8, 0, i_);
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
      if (next.kind != Decoded::Outcome::character || !is_mark(next.character)) break;
      if (marks < first.size()) {
        first[marks] = next.character;
        where[marks] = end;
      }
      ++marks;
      end += next.length;
    }
    const std::size_t begin = i_;
    i_ = end;
    if (marks == 0 && lacking_ == Lacking::nearest && replaced_again(base)) return;
    if (marks <= 1) {
      if (const auto byte = composed(base, marks == 1 ? first[0] : 0)) {
        out_[w_++] = *byte;
        return;
      }
    }
    if (lacking_ == Lacking::nearest) {
      const std::string_view written(reinterpret_cast<const char*>(&in_[begin]), end - begin);
      replace(base, written, begin, marks_begin, end);
      return;
    }
    // Taken as written: the first code point without a byte is named, an x
    // or y taking its overline or macron as today.
    if (!calculator_byte(base)) {
      problem(Problem::Cause::no_equivalent, base, begin);
      return;
    }
    const std::size_t k = (base == 'x' || base == 'y') &&
                                  (first[0] == combining_overline || first[0] == combining_macron)
                              ? 1
                              : 0;
    problem(Problem::Cause::no_equivalent, first[k], where[k]);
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

  // Puts in the nearest calculator text of a character at offset, written
  // so in the text (its UTF-8 with its marks), whose marks are those of
  // in_ from marks_begin to end. Rare beside the walk over the text, as
  // are the two below: made small and kept out of its way.
  [[gnu::cold]] void replace(char32_t base, std::string_view written, std::size_t offset,
                             std::size_t marks_begin, std::size_t end) {
    nearest::Text replacement;
    bool found = true;
    if (const auto byte = calculator_byte(base)) {
      replacement.bytes[0] = *byte;
      replacement.size = 1;
    } else if (!is_mark(base)) {  // a mark with no base before it is dropped
      const auto listed = nearest::generated(base);
      found = listed.has_value();
      if (found) replacement = *listed;
    }
    if (found) {
      // The last character composes with as many of the marks as still give
      // a calculator character; the others are dropped.
      for (std::size_t at = marks_begin; at < end;) {
        const Decoded mark = decode_one(in_.subspan(at));
        at += mark.length;
        std::array<char32_t, 2> parts{};
        for (const char32_t part : parts_of_mark(mark.character, parts)) {
          if (replacement.size == 0) break;
          if (const auto byte = compose(replacement.bytes[replacement.size - 1], part))
            replacement.bytes[replacement.size - 1] = *byte;
        }
      }
    } else if (const auto typed = nearest::typed(base)) {
      replacement = *typed;
      found = true;
    } else {
      replacement.bytes[0] = '?';
      replacement.size = 1;
    }
    if (found) {
      if (result_.replaced++ == 0) result_.first_replaced = places_.at(offset);
    } else if (result_.no_near_form++ == 0) {
      result_.first_no_near_form = places_.at(offset);
      result_.first_no_near_form.character = base;
    }
    remember(written, replacement);
    // A character alone, as most are, is replaced the same way when it
    // comes again.
    if (marks_begin == end) {
      known_[next_known_] = {base, replacement, found};
      next_known_ = (next_known_ + 1) % known_.size();
    }
    put(replacement);
  }

  // The replacement of a character alone that was replaced before, put in
  // again: false where it was not.
  bool replaced_again(char32_t base) {
    for (const Known& known : known_) {
      if (known.character != base) continue;
      ++(known.found ? result_.replaced : result_.no_near_form);
      put(known.text);
      return true;
    }
    return false;
  }

  void put(const nearest::Text& replacement) {
    const std::size_t fits = std::min(replacement.size, out_.size() - w_);
    std::copy_n(replacement.bytes.begin(), fits, &out_[w_]);
    w_ += fits;
  }

  // Keeps a replacement not met before, while there is room for it.
  [[gnu::cold]] void remember(std::string_view character, const nearest::Text& replacement) {
    std::vector<Replacement>& kept = result_.replacements;
    if (kept.size() == Converted::max_replacements) return;
    for (const Replacement& known : kept)
      if (known.character == character) return;
    std::string nearest_text;
    for (std::size_t k = 0; k < replacement.size; ++k)
      nearest_text += utf8_table[replacement.bytes[k]].view();
    kept.push_back({std::string(character), std::move(nearest_text)});
  }

  // Counts a problem, and names the first ones with their places.
  [[gnu::cold]] void problem(Problem::Cause kind, char32_t character, std::size_t at) {
    Problems& problems = result_.problems;
    ++problems.count;
    stopped_ = reach_ == Reach::first_problem;
    if (kind == Problem::Cause::not_utf8) {
      ++problems.not_utf8;
      ++problems.undecodable;
    }
    if (problems.listed.size() < Problems::max_listed) {
      Problem found = places_.at(at);
      found.kind = kind;
      found.character = character;
      if (kind == Problem::Cause::not_utf8) found.byte = in_[at];
      problems.listed.push_back(found);
    }
  }

  std::span<const std::uint8_t> in_;
  std::span<std::uint8_t> out_;
  Lacking lacking_;
  Reach reach_;
  bool windows1252_;
  bool stopped_ = false;  // at the first problem, for a reach of one
  std::size_t start_;     // where the text begins, after a byte-order mark
  std::size_t i_;
  std::size_t w_ = 0;
  Places places_;
  Converted result_;
  // The last characters alone replaced, and what they became: a text holds
  // its quotation marks and dashes again and again.
  struct Known {
    char32_t character = 0;  // none: a zero ends the text before any is replaced
    nearest::Text text;
    bool found = false;
  };
  std::array<Known, 4> known_{};
  std::size_t next_known_ = 0;
};

Converted convert(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, bool drop_mark,
                  Lacking lacking = Lacking::refuse, Reach reach = Reach::every_problem) {
  return Converter(in, out, drop_mark, lacking, reach).run();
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

std::string_view utf8_of(std::uint8_t byte) { return utf8_table[byte].view(); }

Problem place_of(std::span<const std::uint8_t> text, std::size_t offset, Columns columns) {
  return Places(text, 0, columns).at(std::min(offset, text.size()));
}

Converted from_utf8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, Lacking lacking,
                    Reach reach) {
  return convert(in, out, true, lacking, reach);
}

Converted from_text(std::span<const std::uint8_t> in, encodings::PcEncoding encoding,
                    std::span<std::uint8_t> out, Lacking lacking, Reach reach) {
  if (encoding == encodings::PcEncoding::utf8) return from_utf8(in, out, lacking, reach);
  if (encoding == encodings::PcEncoding::windows1252) {
    if (const auto mark = encodings::starting_mark(in)) {
      Converted refused;
      Problem found;
      found.kind = Problem::Cause::foreign_mark;
      found.mark = mark->encoding;
      found.line = 1;
      found.column = 1;
      refused.problems.listed.push_back(found);
      refused.problems.count = 1;
      refused.problems.undecodable = 1;
      return refused;
    }
  }
  Converted converted =
      encoding == encodings::PcEncoding::windows1252
          ? Converter(in, out, false, lacking, reach, Converter::Source::windows1252).run()
          : convert(encodings::utf8_twin(in, encoding), out, false, lacking, reach);
  // What is not UTF-8 in the twin is what is not of the text's encoding.
  for (Problem& problem : converted.problems.listed) {
    if (problem.kind == Problem::Cause::not_utf8)
      problem.kind = encoding == encodings::PcEncoding::windows1252
                         ? Problem::Cause::not_windows1252
                         : Problem::Cause::not_utf16;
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
    const utf8::Encoded& bytes = utf8_table[*p++];
    std::memcpy(o, bytes.bytes.data(), max_utf8_per_byte);
    o += bytes.size;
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

}  // namespace charset
