#include "varfile.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "decode_scan.hpp"

namespace varfile {
namespace {

using Bytes = std::span<const std::uint8_t>;

void put_le16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFFu);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_be16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value & 0xFFu);
}

void put_le32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFFu);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
  at[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

// Copies a name into its 8-byte field; the rest of the field stays zero.
void put_name(std::uint8_t* at, std::string_view name) {
  std::copy_n(name.begin(), std::min(name.size(), name_field_size), at);
}

// The first byte of [from, to) equal to byte, or to.
template <typename Byte>
Byte* find(Byte* from, Byte* to, std::uint8_t byte) {
  if (from == to) return to;  // an empty range may have no storage at all
  auto* hit = std::memchr(from, byte, static_cast<std::size_t>(to - from));
  return hit != nullptr ? static_cast<Byte*>(hit) : to;
}

// The part of the PC text that can reach the calculator: all before the
// first zero byte, which the calculator's text cannot hold.
Bytes text_before_zero(Bytes pc_text) {
  const std::uint8_t* begin = pc_text.data();
  const std::uint8_t* zero = find(begin, begin + pc_text.size(), 0);
  return pc_text.first(static_cast<std::size_t>(zero - begin));
}

// Carriage returns not followed by a line feed: each gains a line mark.
std::size_t count_lone_carriage_returns(Bytes text) {
  if (text.empty()) return 0;
  const std::uint8_t* p = text.data();
  const std::size_t last = text.size() - 1;
  std::size_t lone = 0;
  // Counted in byte-wide chunks and without branches, so that the loop
  // vectorizes; a chunk of 255 cannot overflow its counter.
  for (std::size_t start = 0; start < last; start += 255) {
    const std::size_t stop = std::min(last, start + 255);
    std::uint8_t chunk = 0;
    for (std::size_t i = start; i < stop; ++i)
      chunk =
          static_cast<std::uint8_t>(chunk + ((p[i] == carriage_return) & (p[i + 1] != line_feed)));
    lone += chunk;
  }
  return lone + static_cast<std::size_t>(p[last] == carriage_return);
}

// The input's LF become blanks; with CR LF line ends that is the whole
// conversion, since the LF stands where the next line's mark belongs.
void copy_lines(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  for (std::size_t i = 0; i < size; ++i) out[i] = in[i] == line_feed ? line_mark : in[i];
}

}  // namespace

std::string_view signature(targets target) {
  switch (target) {
    case targets::TI92: return "**TI92**";
    case targets::TI92P: return "**TI92P*";
    case targets::INVALID:
    case targets::TI89: break;
  }
  return "**TI89**";
}

std::size_t text_length(Bytes pc_text) {
  const Bytes text = text_before_zero(pc_text);
  return text.size() + count_lone_carriage_returns(text);
}

std::uint16_t checksum(Bytes bytes) {
  // Unsigned 16-bit arithmetic wraps modulo 65536, as the checksum does.
  std::uint16_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
  return sum;
}

Encoded encode(Bytes pc_text, const Header& header) {
  const Bytes text = text_before_zero(pc_text);
  Encoded result;
  const std::size_t lone_crs = count_lone_carriage_returns(text);
  result.text_length = text.size() + lone_crs;
  if (result.text_length > max_text) {
    result.error = EncodeError::text_too_long;
    return result;
  }
  if (header.position > result.text_length) {
    result.error = EncodeError::position_beyond_text;
    return result;
  }

  const std::size_t file_size = overhead + result.text_length;
  std::vector<std::uint8_t>& out = result.bytes;
  out.resize(file_size);
  std::fill_n(out.begin(), header_size, std::uint8_t{0});
  std::uint8_t* const file = out.data();

  const std::string_view sig = signature(header.target);
  std::memcpy(file + signature_offset, sig.data(), signature_size);
  put_le16(file + marker1_offset, 1);
  put_name(file + folder_offset, header.folder);
  std::memset(file + description_offset, ' ', description_length);
  std::copy_n(header.description.begin(), std::min(header.description.size(), description_length),
              file + description_offset);
  put_le16(file + entries_offset, 1);
  put_le32(file + entry_offset_field, static_cast<std::uint32_t>(data_offset));
  put_name(file + varname_offset, header.name);
  file[type_offset] = text_type;
  put_le32(file + file_size_offset, static_cast<std::uint32_t>(file_size));
  file[magic_offset] = 0xA5;
  file[magic_offset + 1] = 0x5A;
  // The data size counts the cursor, the first mark, the text, its zero and
  // the closing byte.
  put_be16(file + data_size_offset, static_cast<std::uint16_t>(result.text_length + 5));
  put_be16(file + cursor_offset, header.position);

  std::uint8_t* o = file + text_offset;
  *o++ = line_mark;
  if (lone_crs == 0) {
    copy_lines(text.data(), text.size(), o);
    o += text.size();
  } else {
    // A lone CR gets the mark of the next line inserted after it.
    const std::uint8_t* p = text.data();
    const std::uint8_t* const end = p + text.size();
    while (p < end) {
      const std::uint8_t* cr = find(p, end, carriage_return);
      const auto run = static_cast<std::size_t>(cr - p);
      copy_lines(p, run, o);
      o += run;
      p = cr;
      if (p == end) break;
      *o++ = carriage_return;
      *o++ = line_mark;  // the LF of a CR LF, or a mark added after a lone CR
      ++p;
      if (p < end && *p == line_feed) ++p;
    }
  }
  assert(o == file + file_size - trailer_size);
  o[0] = 0;  // ends the text
  o[1] = closing_byte;
  const auto summed = out.begin() + static_cast<std::ptrdiff_t>(data_size_offset);
  put_le16(o + 2, checksum({summed, out.end() - 2}));
  return result;
}

std::span<const std::uint8_t> TextDecoder::decode(std::span<std::uint8_t> block) {
  const std::size_t skipped = std::min(to_skip_, block.size());
  to_skip_ -= skipped;
  block = block.subspan(skipped);
  if (finished_ || block.empty()) return {};
  std::uint8_t* const start = block.data();
  std::uint8_t* const end = start + block.size();
  std::uint8_t* p = start;
  if (owes_line_feed_) {
    // The mark of the line after the CR that ended the last block, or the
    // text's terminator: either way the place of the LF.
    owes_line_feed_ = false;
    const bool terminator = *p == 0;
    *p++ = line_feed;
    if (terminator) {
      finished_ = true;
      return {start, p};
    }
  }
  const scan::Scanned scanned = scan::decode_text(scan_, p, end);
  if (scanned.terminated)
    finished_ = true;
  else
    owes_line_feed_ = scanned.text_end != p && scanned.text_end[-1] == carriage_return;
  return {start, scanned.text_end};
}

std::span<const std::uint8_t> TextDecoder::finish() {
  static constexpr std::uint8_t lf[] = {line_feed};
  if (!owes_line_feed_) return {};
  owes_line_feed_ = false;
  finished_ = true;
  return lf;
}

void TextDecoder::feed(Bytes block, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.insert(out.end(), block.begin(), block.end());
  const auto text = decode(std::span(out).subspan(start));
  // The text lies inside what was appended, behind any header skipped.
  if (!text.empty()) std::memmove(out.data() + start, text.data(), text.size());
  out.resize(start + text.size());
}

std::vector<std::uint8_t> decode(Bytes file) {
  std::vector<std::uint8_t> text;
  TextDecoder decoder;
  decoder.feed(file, text);
  const auto rest = decoder.finish();
  text.insert(text.end(), rest.begin(), rest.end());
  return text;
}

}  // namespace varfile
