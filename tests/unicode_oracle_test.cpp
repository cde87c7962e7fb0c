// The generated Unicode facts checked against ICU, an independent
// implementation of normalization and of the character database: which code
// points are marks, every canonically equivalent spelling of every
// calculator character, and the nearest text that -t puts in for each code
// point; and UTF-8 itself, read and written. Code points that ICU knows and our data's Unicode
// version does not are left out.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charset.hpp"
#include "charset_data.hpp"
#include "encodings.hpp"
#include "utf8.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char32_t last_code_point = 0x10FFFF;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

// True for code points assigned after the Unicode version of our data.
bool newer_than_data(char32_t c) {
  static const auto version = [] {
    unsigned major = 0;
    unsigned minor = 0;
    std::sscanf(std::string(charset::data::unicode_version).c_str(), "%u.%u", &major, &minor);
    return major << 8 | minor;
  }();
  UVersionInfo age{};
  u_charAge(static_cast<UChar32>(c), age);
  return (static_cast<unsigned>(age[0]) << 8 | age[1]) > version;
}

// The code points our data and ICU both know, surrogates and zero left out.
std::vector<char32_t> known_code_points() {
  std::vector<char32_t> known;
  for (char32_t c = 1; c <= last_code_point; ++c)
    if (!is_surrogate(c) && !newer_than_data(c)) known.push_back(c);
  return known;
}

std::u16string utf16(std::u32string_view text) {
  std::u16string out;
  for (const char32_t c : text) {
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::u32string utf32(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
      out += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else {
      out += unit;
    }
  }
  return out;
}

std::u32string normalize(const UNormalizer2* form, std::u32string_view text) {
  const std::u16string in = utf16(text);
  char16_t out[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size =
      unorm2_normalize(form, in.data(), static_cast<int32_t>(in.size()), out, 64, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  return utf32({out, static_cast<std::size_t>(U_SUCCESS(status) ? size : 0)});
}

const UNormalizer2* form(const UNormalizer2* (*instance)(UErrorCode*)) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = instance(&status);
  EXPECT_TRUE(U_SUCCESS(status));
  return normalizer;
}

std::u32string nfc(std::u32string_view text) {
  return normalize(form(unorm2_getNFCInstance), text);
}
std::u32string nfd(std::u32string_view text) {
  return normalize(form(unorm2_getNFDInstance), text);
}
std::u32string nfkd(std::u32string_view text) {
  return normalize(form(unorm2_getNFKDInstance), text);
}

bool icu_mark(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

Bytes utf8(std::u32string_view text) {
  Bytes out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<std::uint8_t>(0xC0 | c >> 6));
      out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<std::uint8_t>(0xE0 | c >> 12));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<std::uint8_t>(0xF0 | c >> 18));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The calculator's characters by code point; x-bar and y-bar are two.
const std::map<char32_t, std::uint8_t>& calculator_characters() {
  static const auto table = [] {
    std::map<char32_t, std::uint8_t> characters;
    for (unsigned byte = 1; byte < 256; ++byte)
      if (byte != charset::x_bar && byte != charset::y_bar)
        characters[charset::characters[byte]] = static_cast<std::uint8_t>(byte);
    return characters;
  }();
  return table;
}

// The calculator byte of a text that is one calculator character in NFC;
// x-bar and y-bar are x or y with an overline or a macron.
std::optional<std::uint8_t> icu_byte(std::u32string_view text) {
  const std::u32string decomposed = nfd(text);
  if (decomposed.size() == 2 && (decomposed[0] == 'x' || decomposed[0] == 'y') &&
      (decomposed[1] == charset::combining_overline || decomposed[1] == charset::combining_macron))
    return decomposed[0] == 'x' ? charset::x_bar : charset::y_bar;
  const std::u32string composed = nfc(text);
  if (composed.size() != 1) return std::nullopt;
  const auto found = calculator_characters().find(composed[0]);
  if (found == calculator_characters().end()) return std::nullopt;
  return found->second;
}

struct Converted {
  std::string text;
  charset::Converted result;
};

// A text after a line feed, which takes no marks and is no character to replace.
Converted convert(std::u32string_view text, charset::Lacking lacking = charset::Lacking::refuse) {
  std::u32string line(1, U'\n');
  line += text;
  const Bytes in = utf8(line);
  Bytes out(in.size() * 2);
  auto result = charset::from_utf8(in, out, lacking);
  return {std::string(out.begin() + 1, out.begin() + static_cast<std::ptrdiff_t>(result.written)),
          std::move(result)};
}

// Reports the first few code points that disagree, not a million lines.
class Disagreements {
 public:
  void add(char32_t c, const std::string& what) {
    if (++count_ <= 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c) << ": " << what;
  }
  ~Disagreements() { EXPECT_EQ(count_, 0u) << "code points that disagree with ICU"; }

 private:
  std::size_t count_ = 0;
};

TEST(UnicodeOracle, MarksAreGeneralCategoryM) {
  Disagreements disagree;
  for (const char32_t c : known_code_points())
    if (charset::is_mark(c) != icu_mark(c)) disagree.add(c, "mark");
}

// For each calculator character, every code point whose canonical
// decomposition is a piece of the character's, and every sequence of them
// that ICU finds canonically equivalent to the character.
TEST(UnicodeOracle, EveryCanonicallyEquivalentSpellingIsTheCharacter) {
  const std::vector<char32_t> known = known_code_points();
  std::vector<std::pair<char32_t, std::u32string>> decompositions;
  for (const char32_t c : known) {
    std::u32string decomposed = nfd(std::u32string(1, c));
    if (decomposed.size() <= 2) decompositions.emplace_back(c, std::move(decomposed));
  }
  std::size_t spellings = 0;
  for (unsigned value = 1; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    SCOPED_TRACE(value);
    std::u32string character(1, charset::characters[byte]);
    if (byte == charset::x_bar || byte == charset::y_bar) character += charset::combining_overline;
    const std::u32string decomposed = nfd(character);
    std::vector<char32_t> pieces;
    for (const auto& [c, parts] : decompositions)
      if (decomposed.find(parts) != std::u32string::npos) pieces.push_back(c);
    std::vector<std::u32string> sequences;
    for (const char32_t a : pieces) {
      sequences.emplace_back(1, a);
      for (const char32_t b : pieces) sequences.push_back({a, b});
    }
    std::size_t found = 0;
    for (const std::u32string& sequence : sequences) {
      if (nfd(sequence) != decomposed) continue;
      ++found;
      const Converted converted = convert(sequence);
      EXPECT_TRUE(converted.result.problems.empty()) << static_cast<unsigned long>(sequence[0]);
      EXPECT_EQ(converted.text, std::string(1, static_cast<char>(byte)))
          << static_cast<unsigned long>(sequence[0]);
    }
    EXPECT_GE(found, 1u);
    spellings += found;
  }
  // Most characters have one spelling; the accented letters have two, and
  // A with a ring three.
  EXPECT_GT(spellings, 255u + 55u);
}

// One code point is a calculator character exactly when its NFC is one.
TEST(UnicodeOracle, ACodePointHasAByteExactlyWhenNfcMakesACalculatorCharacter) {
  Disagreements disagree;
  for (const char32_t c : known_code_points()) {
    const auto expected = icu_byte(std::u32string(1, c));
    if (charset::calculator_byte(c) != expected) disagree.add(c, "calculator_byte");
    const Converted converted = convert(std::u32string(1, c));
    if (expected ? converted.text != std::string(1, static_cast<char>(*expected))
                 : converted.result.problems.count != 1)
      disagree.add(c, "from_utf8");
  }
}

// A character and a mark compose exactly as NFC composes them.
TEST(UnicodeOracle, ACharacterAndAMarkComposeAsNfcComposes) {
  std::vector<char32_t> bases;
  for (char32_t c = 0x20; c < 0x7F; ++c) bases.push_back(c);
  for (const auto& [c, byte] : calculator_characters())
    if (c >= 0x80) bases.push_back(c);
  for (const char32_t c : {U'\x212A', U'\x212B', U'\x2126', U'\x0233'})
    bases.push_back(c);  // composed alone
  std::vector<char32_t> marks;
  for (const char32_t c : known_code_points())
    if (icu_mark(c)) marks.push_back(c);
  Disagreements disagree;
  for (const char32_t base : bases) {
    for (const char32_t mark : marks) {
      const std::u32string sequence{base, mark};
      const auto expected = icu_byte(sequence);
      const Converted converted = convert(sequence);
      if (expected ? converted.text != std::string(1, static_cast<char>(*expected))
                   : converted.result.problems.count != 1)
        disagree.add(mark, "after U+" + std::to_string(base));
      const auto known = calculator_characters().find(base);
      if (known != calculator_characters().end() &&
          charset::compose(known->second, mark) != expected)
        disagree.add(mark, "compose after U+" + std::to_string(base));
    }
  }
}

// What students type for symbols, in Unicode: listed with the
// decompositions, and made of characters the calculator has.
std::optional<std::u32string> students(char32_t c) {
  switch (c) {
    case 0x2248:
    case 0x2243: return U"~=";
    case 0x223C: return U"~";
    case 0x21D2: return U"=>";
    case 0x21D4: return U"<=>";
    case 0x2206: return U"\u0394";
    case 0x2227: return U" and ";
    case 0x2228: return U" or ";
    case 0x2261: return U"==";
    case 0x2605:
    case 0x2606: return U"*";
    case 0x2717:
    case 0x2718: return U"x";
    case 0x2610: return U"[ ]";
    case 0x2611:
    case 0x2612: return U"[x]";
    case 0x2030: return U"o/oo";
    default: return std::nullopt;
  }
}

// What people type, from the list of -t: used when the decomposition is no
// calculator text.
std::optional<std::string> typed(char32_t c) {
  if (const auto symbol = students(c)) {
    std::string text;
    for (const char32_t part : *symbol) {
      const auto byte = icu_byte(std::u32string(1, part));
      if (!byte) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c)
                      << " becomes a character the calculator lacks";
        return std::nullopt;
      }
      text += static_cast<char>(*byte);
    }
    return text;
  }
  if (c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000)
    return " ";
  if ((c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF) return "";
  if ((c >= 0x2018 && c <= 0x201B) || c == 0x2032 || c == 0x2039 || c == 0x203A) return "'";
  if ((c >= 0x201C && c <= 0x201F) || c == 0x2033) return "\"";
  if (c >= 0x2010 && c <= 0x2015) return "-";
  switch (c) {
    case 0x2211: return "\x8E";
    case 0x220F: return "\x8B";
    case 0x03BC: return "\xB5";
    case 0x2022: return "\xB7";
    case 0x20AC: return "EUR";
    case 0x0142: return "l";
    case 0x0141: return "L";
    case 0x0153: return "oe";
    case 0x0152: return "OE";
    case 0x0133: return "ij";
    case 0x0132: return "IJ";
    default: return std::nullopt;
  }
}

// The nearest text by the rules of -t, from ICU's decomposition: each base
// composed with as many of its marks as give a calculator character, the
// others dropped, U+2044 taken as '/'; nothing for a character of no near
// form, which -t writes as '?'.
std::optional<std::string> icu_nearest(char32_t c) {
  std::string text;
  bool decomposes = true;
  std::u32string base;  // the last base, while it may take a mark
  for (char32_t part : nfkd(std::u32string(1, c))) {
    if (part == 0x2044) part = '/';
    if (icu_mark(part)) {
      if (base.empty()) continue;
      if (const auto composed = icu_byte(base + part)) {
        text.back() = static_cast<char>(*composed);
        base.clear();
      }
      continue;
    }
    const auto byte = icu_byte(std::u32string(1, part));
    if (!byte) {
      decomposes = false;
      break;
    }
    text += static_cast<char>(*byte);
    base = std::u32string(1, part);
  }
  if (decomposes) return text;
  return typed(c);
}

// The UTF-8 that ICU's converter makes of bytes in its encoding; nothing
// where ICU finds a byte sequence that is no character of it.
std::optional<std::string> icu_utf8(const char* encoding, const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << encoding;
  if (converter == nullptr) return std::nullopt;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::u16string units(bytes.size() + 1, u'\0');
  const int32_t size = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()),
                                     bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  std::string utf8(4 * static_cast<std::size_t>(size) + 1, '\0');
  int32_t utf8_size = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8_size, units.data(), size,
              &status);
  EXPECT_TRUE(U_SUCCESS(status));
  utf8.resize(static_cast<std::size_t>(utf8_size));
  return utf8;
}

std::string twin(const std::string& text, encodings::PcEncoding encoding) {
  const auto out = encodings::utf8_twin(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, encoding);
  return {out.begin(), out.end()};
}

std::string unit_bytes(char16_t unit, bool big_endian) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  return big_endian ? std::string{high, low} : std::string{low, high};
}

// Windows-1252, byte by byte: the character ICU gives. ICU gives the five
// bytes that Windows-1252 leaves undefined the C1 controls of their value,
// as Windows' own best fit does; they are no character, and refused.
TEST(UnicodeOracle, EveryWindows1252ByteIsTheCharacterIcuGives) {
  const std::string undefined = "\x81\x8D\x8F\x90\x9D";
  for (unsigned value = 1; value < 256; ++value) {
    SCOPED_TRACE(value);
    const std::string byte(1, static_cast<char>(value));
    const std::string ours = twin(byte, encodings::PcEncoding::windows1252);
    const auto icu = icu_utf8("windows-1252", byte);
    ASSERT_TRUE(icu.has_value());
    if (undefined.find(byte) != std::string::npos) {
      EXPECT_EQ(*icu, "\xC2" + byte);
      EXPECT_EQ(ours, byte);  // not UTF-8, so refused
      std::uint8_t out[4];
      const auto converted =
          charset::from_text({reinterpret_cast<const std::uint8_t*>(byte.data()), 1},
                             encodings::PcEncoding::windows1252, out, charset::Lacking::nearest);
      ASSERT_EQ(converted.problems.listed.size(), 1u);
      EXPECT_EQ(converted.problems.listed[0].kind, charset::Problem::Cause::not_windows1252);
      EXPECT_EQ(converted.problems.listed[0].byte, value);
      continue;
    }
    EXPECT_EQ(ours, *icu);
    // Converted as -u converts ICU's UTF-8: iconv followed by -u.
    for (const auto lacking : {charset::Lacking::refuse, charset::Lacking::nearest}) {
      std::uint8_t direct[4];
      std::uint8_t through_utf8[4];
      const auto a = charset::from_text({reinterpret_cast<const std::uint8_t*>(byte.data()), 1},
                                        encodings::PcEncoding::windows1252, direct, lacking);
      const auto b = charset::from_utf8(
          {reinterpret_cast<const std::uint8_t*>(icu->data()), icu->size()}, through_utf8, lacking);
      EXPECT_EQ(Bytes(direct, direct + a.written), Bytes(through_utf8, through_utf8 + b.written));
      EXPECT_EQ(a.problems.count, b.problems.count);
    }
  }
}

// UTF-16, every code unit alone and every surrogate pair, both byte orders,
// behind the mark: the UTF-8 ICU gives, and ICU's refusal of a lone
// surrogate as what is not UTF-16.
TEST(UnicodeOracle, EveryUtf16CodeUnitAndPairIsWhatIcuGives) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const char* icu_name = big_endian ? "UTF-16BE" : "UTF-16LE";
    const auto encoding =
        big_endian ? encodings::PcEncoding::utf16be : encodings::PcEncoding::utf16le;
    const std::string mark = unit_bytes(0xFEFF, big_endian);
    // Every code unit but zero, which ends a text, each followed by an 'a'
    // that shows a lone surrogate takes nothing after it.
    std::string units;
    std::string icu;
    for (char32_t unit = 1; unit < 0x10000; ++unit) {
      const std::string bytes = unit_bytes(static_cast<char16_t>(unit), big_endian);
      const auto alone = icu_utf8(icu_name, bytes);
      if (unit >= 0xD800 && unit < 0xE000) {
        EXPECT_FALSE(alone.has_value()) << static_cast<unsigned>(unit);
        icu += "\xFF";
      } else {
        ASSERT_TRUE(alone.has_value()) << static_cast<unsigned>(unit);
        icu += *alone;
      }
      units += bytes + unit_bytes(u'a', big_endian);
      icu += "a";
    }
    EXPECT_EQ(twin(mark + units, encoding), icu);
    // Every pair of a high and a low surrogate: the code points beyond the BMP.
    std::string pairs;
    for (char16_t high = 0xD800; high < 0xDC00; ++high)
      for (char16_t low = 0xDC00; low < 0xE000; ++low)
        pairs += unit_bytes(high, big_endian) + unit_bytes(low, big_endian);
    const auto icu_pairs = icu_utf8(icu_name, pairs);
    ASSERT_TRUE(icu_pairs.has_value());
    EXPECT_EQ(twin(mark + pairs, encoding), *icu_pairs);
    // An odd last byte is what ICU finds truncated.
    EXPECT_FALSE(icu_utf8(icu_name, "a").has_value());
    EXPECT_EQ(twin(mark + unit_bytes(u'b', big_endian) + "a", encoding), "b\xFF");
  }
}

TEST(UnicodeOracle, NearestTextOfEveryCodePoint) {
  Disagreements disagree;
  std::size_t decomposed = 0;
  for (const char32_t c : known_code_points()) {
    if (icu_byte(std::u32string(1, c)) || icu_mark(c)) continue;
    const std::optional<std::string> nearest = icu_nearest(c);
    const Converted converted = convert(std::u32string(1, c), charset::Lacking::nearest);
    if (converted.text != nearest.value_or("?")) disagree.add(c, "nearest");
    // A character with no near form is counted apart, and named.
    const bool near = nearest.has_value();
    const charset::Problem& first =
        near ? converted.result.first_replaced : converted.result.first_no_near_form;
    if (converted.result.replaced != (near ? 1u : 0u) ||
        converted.result.no_near_form != (near ? 0u : 1u) || first.line != 2 || first.column != 1 ||
        (!near && first.character != c))
      disagree.add(c, "the replacement's count or place");
    // Every replacement is made of calculator characters that print: no
    // control character, no line end, no zero.
    for (const char byte : converted.text) {
      const char32_t character = charset::characters[static_cast<std::uint8_t>(byte)];
      if (character < 0x20 || character == 0x7F)
        disagree.add(c, "a control character in its replacement");
    }
    if (near) ++decomposed;
  }
  // The mathematical letters and digits, fullwidth forms, ligatures and the rest.
  EXPECT_GT(decomposed, 2000u);
}

// Every scalar value in UTF-8 as ICU writes it.
TEST(UnicodeOracle, EveryCharacterIsWrittenAsIcuWritesIt) {
  Disagreements disagree;
  for (char32_t c = 0; c <= last_code_point; ++c) {
    if (is_surrogate(c)) continue;
    std::uint8_t icu[U8_MAX_LENGTH] = {};
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(icu, length, static_cast<UChar32>(c));
    if (utf8::encode(c).view() !=
        std::string_view(reinterpret_cast<const char*>(icu), static_cast<std::size_t>(length)))
      disagree.add(c, "its UTF-8");
  }
}

// Every sequence of up to three bytes after a byte above 0x7F, whole or cut
// short: the character ICU reads, or for what is none, the maximal subpart
// that ICU steps over (its U+FFFD substitution follows the same practice).
TEST(UnicodeOracle, EveryByteSequenceIsReadAsIcuReadsIt) {
  Disagreements disagree;
  const std::uint8_t fourths[] = {0x00, 0x80, 0xBF, 0xC0};
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    for (unsigned second = 0; second < 0x100; ++second) {
      for (unsigned third = 0; third < 0x100; ++third) {
        for (const std::uint8_t fourth : fourths) {
          const std::uint8_t in[] = {static_cast<std::uint8_t>(lead),
                                     static_cast<std::uint8_t>(second),
                                     static_cast<std::uint8_t>(third), fourth};
          for (std::int32_t size = 1; size <= 4; ++size) {
            if (size < 3 && (third != 0 || fourth != 0)) continue;
            if (size < 2 && second != 0) continue;
            std::int32_t at = 0;
            UChar32 icu = 0;
            U8_NEXT(in, at, size, icu);
            const utf8::Decoded ours = utf8::decode_one({in, static_cast<std::size_t>(size)});
            const bool same = icu >= 0 ? ours.kind == utf8::Decoded::Outcome::character &&
                                             ours.character == static_cast<char32_t>(icu) &&
                                             ours.length == static_cast<std::size_t>(at)
                                       : ours.kind != utf8::Decoded::Outcome::character &&
                                             ours.length == static_cast<std::size_t>(at);
            if (!same)
              disagree.add(lead << 24 | second << 16 | third << 8 | fourth,
                           "bytes read, " + std::to_string(size) + " of them");
          }
        }
      }
    }
  }
}

}  // namespace
