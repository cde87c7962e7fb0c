#include "utf8.hpp"

#include <optional>

#include "kernels.hpp"

namespace utf8 {
namespace {

// Walks the bytes a sequence at a time past the runs of ASCII: step(at)
// gives the length of what starts at a byte above 0x7F, or nothing to stop
// there. True when the walk reached the end.
template <typename Step>
bool walk_beyond_ascii(std::span<const std::uint8_t> bytes, Step step) {
  const kernels::Table& kernel = kernels::active();
  for (std::size_t at = 0; at < bytes.size();) {
    at += kernel.ascii_run(bytes.subspan(at));
    if (at == bytes.size()) break;
    const std::optional<std::size_t> length = step(at);
    if (!length) return false;
    at += *length;
  }
  return true;
}

}  // namespace

Decoded decode_one(std::span<const std::uint8_t> bytes) {
  Decoded result;
  if (bytes.empty()) {
    result.kind = Decoded::Outcome::incomplete;
    return result;
  }
  const std::uint8_t lead = bytes[0];
  result.length = 1;
  if (lead < 0x80) {
    result.kind = Decoded::Outcome::character;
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
      result.kind = Decoded::Outcome::incomplete;
      return result;
    }
    const std::uint8_t next = bytes[k];
    const std::uint8_t low = k == 1 ? second_low : 0x80;
    const std::uint8_t high = k == 1 ? second_high : 0xBF;
    if (next < low || next > high) return result;
    character = character << 6 | (next & 0x3Fu);
  }
  result.kind = Decoded::Outcome::character;
  result.character = character;
  result.length = length;
  return result;
}

std::optional<std::size_t> prefix(std::string_view text, std::size_t max_characters) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(text.data()),
                                         text.size());
  std::size_t length = 0;
  for (std::size_t taken = 0; taken < max_characters && length < in.size(); ++taken) {
    const Decoded decoded = decode_one(in.subspan(length));
    if (decoded.kind != Decoded::Outcome::character) return std::nullopt;
    length += decoded.length;
  }
  return length;
}

std::span<const std::uint8_t> whole_characters(std::span<const std::uint8_t> text) {
  // The lead of the last character, at most three bytes back.
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && is_continuation(text[lead - 1])) --lead;
  if (lead == 0) return text;
  --lead;
  if (decode_one(text.subspan(lead)).kind == Decoded::Outcome::incomplete) return text.first(lead);
  return text;
}

bool has_high_bytes(std::span<const std::uint8_t> bytes) {
  return kernels::active().has_high_bytes(bytes);
}

bool has_c1_bytes_outside(std::span<const std::uint8_t> bytes) {
  if (!has_high_bytes(bytes)) return false;
  return !walk_beyond_ascii(bytes, [bytes](std::size_t at) -> std::optional<std::size_t> {
    const Decoded decoded = decode_one(bytes.subspan(at));
    if (decoded.kind != Decoded::Outcome::character) {
      for (std::size_t k = at; k < at + decoded.length; ++k)
        if (bytes[k] >= 0x80 && bytes[k] <= 0x9F) return std::nullopt;
    }
    return decoded.length;
  });
}

Census census(std::span<const std::uint8_t> bytes) {
  Census found;
  if (!has_high_bytes(bytes)) return found;
  walk_beyond_ascii(bytes, [bytes, &found](std::size_t at) -> std::optional<std::size_t> {
    // No sequence begins with a continuation byte or a lead above F4, nor
    // goes on without a continuation: told without decoding, as most of a
    // Windows text's high bytes are.
    const std::uint8_t lead = bytes[at];
    if (lead < 0xC2 || lead > 0xF4 || at + 1 == bytes.size() || !is_continuation(bytes[at + 1])) {
      ++found.stray;
      return 1;
    }
    const Decoded decoded = decode_one(bytes.subspan(at));
    ++(decoded.kind == Decoded::Outcome::character ? found.sequences : found.stray);
    return decoded.length;
  });
  return found;
}

bool has_beyond_ascii(std::span<const std::uint8_t> bytes) {
  if (!has_high_bytes(bytes)) return false;
  return walk_beyond_ascii(bytes, [bytes](std::size_t at) -> std::optional<std::size_t> {
    if (bytes[at] >= 0xC2 && bytes[at] <= 0xDF && at + 1 < bytes.size() &&
        is_continuation(bytes[at + 1]))
      return 2;  // the common case, told without decoding
    const Decoded decoded = decode_one(bytes.subspan(at));
    if (decoded.kind != Decoded::Outcome::character) return std::nullopt;
    return decoded.length;
  });
}

}  // namespace utf8
