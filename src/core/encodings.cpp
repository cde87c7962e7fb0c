#include "encodings.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "kernels.hpp"
#include "unique_for_overwrite.hpp"
#include "utf8.hpp"

namespace encodings {
namespace {

// What a twin holds for what is no character of a UTF-16 text: a byte
// that UTF-8 never holds.
constexpr std::uint8_t not_a_character = 0xFF;

}  // namespace

std::optional<ByteOrderMark> starting_mark(std::span<const std::uint8_t> text) {
  if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
    return ByteOrderMark{PcEncoding::utf8, 3};
  if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE)
    return ByteOrderMark{PcEncoding::utf16le, 2};
  if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF)
    return ByteOrderMark{PcEncoding::utf16be, 2};
  return std::nullopt;
}

std::string_view mark_bytes(PcEncoding encoding) {
  switch (encoding) {
    case PcEncoding::utf8: return "EF BB BF";
    case PcEncoding::utf16le: return "FF FE";
    case PcEncoding::utf16be: return "FE FF";
    case PcEncoding::windows1252: break;
  }
  return {};
}

std::vector<std::uint8_t> utf8_twin(std::span<const std::uint8_t> text, PcEncoding encoding) {
  if (encoding == PcEncoding::utf8) {
    const auto zero = std::find(text.begin(), text.end(), 0);
    return {text.begin(), zero == text.end() ? zero : zero + 1};
  }
  // A byte of Windows-1252 takes at most three of UTF-8, two of UTF-16
  // three and four of it four; each character is copied as four bytes.
  const std::size_t most =
      encoding == PcEncoding::windows1252 ? 3 * text.size() : 3 * (text.size() / 2) + 1;
  // Written over before it is read: not zero-filled.
  const auto written = storage::make_unique_for_overwrite<std::uint8_t[]>(most + utf8::max_length);
  std::uint8_t* o = written.get();
  const auto put = [&o](char32_t character) {
    if (character < 0x80) {
      *o++ = static_cast<std::uint8_t>(character);
      return;
    }
    const utf8::Encoded bytes = utf8::encode(character);
    std::memcpy(o, bytes.bytes.data(), utf8::max_length);
    o += bytes.size;
  };
  const auto done = [&] { return std::vector<std::uint8_t>(written.get(), o); };
  if (encoding == PcEncoding::windows1252) {
    // The text ends at its first zero, which the twin keeps.
    const auto zero = std::find(text.begin(), text.end(), 0);
    const bool ended = zero != text.end();
    text = text.first(static_cast<std::size_t>(zero - text.begin()));
    const kernels::Table& kernel = kernels::active();
    for (std::size_t at = 0; at < text.size();) {
      // Runs of ASCII are copied as they are.
      const std::size_t run = kernel.ascii_run(text.subspan(at));
      if (run > 0) std::memcpy(o, text.data() + at, run);
      o += run;
      at += run;
      if (at == text.size()) break;
      const std::uint8_t byte = text[at++];
      if (const char32_t character = windows1252_character(byte))
        put(character);
      else
        *o++ = byte;  // a continuation byte standing alone
    }
    if (ended) *o++ = 0;
    return done();
  }
  const bool big_endian = encoding == PcEncoding::utf16be;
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

std::optional<Zero> first_zero(std::span<const std::uint8_t> text, PcEncoding encoding) {
  if (encoding == PcEncoding::utf8 || encoding == PcEncoding::windows1252) {
    const auto zero = std::find(text.begin(), text.end(), 0);
    if (zero == text.end()) return std::nullopt;
    return Zero{static_cast<std::size_t>(zero - text.begin()), 1};
  }
  // A mark's code unit is no zero.
  for (std::size_t at = 0; at + 1 < text.size(); at += 2)
    if (text[at] == 0 && text[at + 1] == 0) return Zero{at, 2};
  return std::nullopt;
}

bool looks_like_utf16(std::span<const std::uint8_t> text) {
  constexpr std::size_t looked_at = 512;
  const std::size_t units = std::min(text.size(), looked_at) / 2;
  std::size_t zeros[2] = {0, 0};  // at even offsets, at odd ones
  for (std::size_t at = 0; at < 2 * units; ++at)
    if (text[at] == 0) ++zeros[at % 2];
  const std::size_t found = zeros[0] + zeros[1];
  return (zeros[0] == 0 || zeros[1] == 0) && found >= 2 && 4 * found >= units;
}

std::span<const std::uint8_t> whole_characters(std::span<const std::uint8_t> text,
                                               PcEncoding encoding) {
  if (encoding == PcEncoding::windows1252) return text;
  if (encoding != PcEncoding::utf8) {
    std::size_t size = text.size() & ~std::size_t{1};
    // A high surrogate last: its low one lies beyond.
    const std::size_t high = encoding == PcEncoding::utf16be ? 0 : 1;
    if (size >= 2 && (text[size - 2 + high] & 0xFC) == 0xD8) size -= 2;
    return text.first(size);
  }
  return utf8::whole_characters(text);
}

}  // namespace encodings
