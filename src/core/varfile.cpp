#include "varfile.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "kernels.hpp"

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

using kernels::find;

}  // namespace

std::string_view signature(targets target) {
  switch (target) {
    case targets::TI92: return "**TI92**";
    case targets::TI92P:
    case targets::V200: return "**TI92P*";
    case targets::INVALID:
    case targets::TI89: break;
  }
  return "**TI89**";
}

bool is_signature(Bytes first) {
  if (first.size() < signature_size) return false;
  const std::string_view found(reinterpret_cast<const char*>(first.data()), signature_size);
  return found == signature(targets::TI89) || found == signature(targets::TI92) ||
         found == signature(targets::TI92P) || found == "**V200**";
}

std::uint16_t checksum(Bytes bytes) {
  // The sum is kept modulo 65536.
  return static_cast<std::uint16_t>(kernels::active().byte_sum(bytes) & 0xFFFFu);
}

TextPlan plan_text(Bytes pc_text, std::uint16_t position, LoneLineFeed lone_line_feed) {
  TextPlan plan;
  plan.lone_line_feed = lone_line_feed;
  // One walk finds the text's end and its line ends, and what the notes
  // on a text need to know of it.
  plan.survey = kernels::active().survey(pc_text);
  plan.pc_size = plan.survey.size;
  // Each lone CR gains a mark, and each lone LF that ends a line.
  plan.text_length = plan.pc_size + plan.survey.lone_cr +
                     (lone_line_feed == LoneLineFeed::ends_line ? plan.survey.lone_lf : 0);
  // The cursor may stand after the last character, as the calculator keeps
  // it after editing; in an empty text that is position 1.
  if (plan.text_length > max_text)
    plan.error = EncodeError::text_too_long;
  else if (position > std::max<std::size_t>(plan.text_length, 1))
    plan.error = EncodeError::position_beyond_text;
  return plan;
}

void build_in_place(std::span<std::uint8_t> out, const TextPlan& plan, const Header& header) {
  assert(plan.error == EncodeError::none && out.size() == plan.file_size());
  std::uint8_t* const file = out.data();
  std::uint8_t* const text = file + text_offset + 1;
  std::uint8_t* const text_end = file + text_offset + 1 + plan.text_length;
  // The text's sum is taken as its lines are made, in the same walk where
  // no line end gains a mark.
  std::size_t text_sum = 0;
  if (plan.pc_size == plan.text_length) {
    // Every LF becomes the blank mark of the next line.
    text_sum = kernels::active().replace_and_sum({text, plan.pc_size}, line_feed, line_mark);
  } else {
    kernels::active().spread_lines({text, plan.text_length}, plan.pc_size, line_mark,
                                   plan.lone_line_feed == LoneLineFeed::ends_line);
    text_sum = kernels::active().byte_sum({text, plan.text_length});
  }

  std::memset(file, 0, header_size);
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
  put_le32(file + file_size_offset, static_cast<std::uint32_t>(plan.file_size()));
  std::memcpy(file + magic_offset, magic, sizeof magic);
  // The data size counts the cursor, the first mark, the text, its zero and
  // the closing byte.
  put_be16(file + data_size_offset, static_cast<std::uint16_t>(plan.text_length + 5));
  put_be16(file + cursor_offset, header.position);
  file[text_offset] = line_mark;

  text_end[0] = 0;  // ends the text
  text_end[1] = closing_byte;
  // The checksum's bytes: the data size, the cursor, the first mark, the
  // text, its zero and the closing byte.
  const std::size_t sum = kernels::active().byte_sum({file + data_size_offset, text}) + text_sum +
                          text_end[0] + text_end[1];
  put_le16(text_end + 2, static_cast<std::uint16_t>(sum & 0xFFFFu));
}

Encoded encode(Bytes pc_text, const Header& header, LoneLineFeed lone_line_feed) {
  const TextPlan plan = plan_text(pc_text, header.position, lone_line_feed);
  Encoded result;
  result.error = plan.error;
  result.text_length = plan.text_length;
  if (plan.error != EncodeError::none) return result;
  result.bytes.resize(plan.file_size());
  std::copy_n(pc_text.begin(), plan.pc_size, result.bytes.begin() + text_offset + 1);
  build_in_place(result.bytes, plan, header);
  return result;
}

std::size_t drop_carriage_returns(std::span<std::uint8_t> text) {
  std::uint8_t* const begin = text.data();
  std::uint8_t* const end = begin + text.size();
  std::uint8_t* kept = find(begin, end, carriage_return);
  for (std::uint8_t* p = kept; p < end;) {
    ++p;  // past the CR
    std::uint8_t* const next = find(p, end, carriage_return);
    const auto run = static_cast<std::size_t>(next - p);
    if (run > 0) std::memmove(kept, p, run);
    kept += run;
    p = next;
  }
  return static_cast<std::size_t>(kept - begin);
}

std::span<std::uint8_t> TextDecoder::decode(std::span<std::uint8_t> block) {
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
  const kernels::Scanned scanned = kernels_->decode_text(p, end);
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

std::vector<std::uint8_t> decode(Bytes file) {
  std::vector<std::uint8_t> text(file.begin(), file.end());
  TextDecoder decoder;
  const auto decoded = decoder.decode(text);
  // The text lies inside the file, behind the header skipped.
  if (!decoded.empty()) std::memmove(text.data(), decoded.data(), decoded.size());
  text.resize(decoded.size());
  const auto rest = decoder.finish();
  text.insert(text.end(), rest.begin(), rest.end());
  return text;
}

}  // namespace varfile
