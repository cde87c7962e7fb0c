// The writer on any text and settings: the file's fields and checksum agree
// with its bytes, and reading it back gives the text with CR LF line ends;
// its kernels give the bytes of their portable twins.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

#include "kernels.hpp"
#include "settings.hpp"
#include "varfile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool condition) {
  if (!condition) std::abort();
}

std::uint32_t be16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Settings from the first bytes: model, position, folder and name lengths.
  if (size < 5) return 0;
  const auto target = static_cast<targets>(data[0] & 3);
  const bool lf_ends_lines = (data[0] & 4) != 0;
  const auto lone_line_feed =
      lf_ends_lines ? varfile::LoneLineFeed::ends_line : varfile::LoneLineFeed::blank;
  const auto position = static_cast<std::uint16_t>(data[1] << 8 | data[2]);
  const std::size_t folder_length = std::min<std::size_t>(1 + data[3] % 8, size - 5);
  const std::size_t name_length = std::min<std::size_t>(data[4] % 9, size - 5 - folder_length);
  const auto* chars = reinterpret_cast<const char*>(data + 5);
  const std::string_view folder(chars, folder_length);
  const std::string_view name(chars + folder_length, name_length);
  const std::size_t text_at = 5 + folder_length + name_length;
  const std::span<const std::uint8_t> text(data + text_at, size - text_at);

  // Every scan's survey, byte sum and replacement are the portable ones.
  const kernels::Table& portable = kernels::for_scan(kernels::Scan::portable);
  const kernels::Survey survey = portable.survey(text);
  Bytes replaced(text.begin(), text.end());
  const std::size_t replaced_sum = portable.replace_and_sum(replaced, 0x0A, 0x20);
  for (const auto scan : {kernels::Scan::sse2, kernels::Scan::avx2}) {
    if (!kernels::scan_supported(scan)) continue;
    const kernels::Table& vector = kernels::for_scan(scan);
    const kernels::Survey found = vector.survey(text);
    check(found.size == survey.size && found.cr_lf == survey.cr_lf &&
          found.lone_cr == survey.lone_cr && found.lone_lf == survey.lone_lf &&
          found.high_bytes == survey.high_bytes);
    check(vector.byte_sum(text) == portable.byte_sum(text));
    Bytes vector_replaced(text.begin(), text.end());
    check(vector.replace_and_sum(vector_replaced, 0x0A, 0x20) == replaced_sum);
    check(vector_replaced == replaced);
    // The text before its zero spread into lines, as the writer makes them.
    Bytes spread(survey.size + survey.lone_cr + (lf_ends_lines ? survey.lone_lf : 0));
    std::copy_n(text.begin(), survey.size, spread.begin());
    Bytes vector_spread = spread;
    portable.spread_lines(spread, survey.size, 0x20, lf_ends_lines);
    vector.spread_lines(vector_spread, survey.size, 0x20, lf_ends_lines);
    check(vector_spread == spread);
  }

  // What the text must become and come back as.
  Bytes calculator{0x20};
  Bytes back;
  for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    if (text[i] == 0x0D || (text[i] == 0x0A && lf_ends_lines)) {
      calculator.insert(calculator.end(), {0x0D, 0x20});
      back.insert(back.end(), {0x0D, 0x0A});
      if (text[i] == 0x0D && i + 1 < text.size() && text[i + 1] == 0x0A) ++i;
    } else {
      const std::uint8_t c = text[i] == 0x0A ? 0x20 : text[i];
      calculator.push_back(c);
      back.push_back(c);
    }
  }
  const std::size_t length = calculator.size() - 1;
  // The plan is exact for a text that is not too long already in PC bytes.
  if (text.size() <= varfile::max_text)
    check(varfile::plan_text(text, position, lone_line_feed).text_length == length);

  const varfile::Header header{target, folder, name, default_description, position};
  const auto file = varfile::encode(text, header, lone_line_feed);
  check(file.text_length == length);
  if (length > varfile::max_text) {
    check(file.error == varfile::EncodeError::text_too_long && file.bytes.empty());
    return 0;
  }
  // The cursor may stand after the last character, so an empty text takes 1.
  if (position > std::max<std::size_t>(length, 1)) {
    check(file.error == varfile::EncodeError::position_beyond_text && file.bytes.empty());
    return 0;
  }
  check(file.error == varfile::EncodeError::none);
  const Bytes& b = file.bytes;
  check(b.size() == length + varfile::overhead);
  constexpr std::string_view signatures[] = {"**TI89**", "**TI89**", "**TI92**", "**TI92P*"};
  check(signatures[data[0] & 3] == std::string_view(reinterpret_cast<const char*>(b.data()), 8));
  const std::uint32_t file_size =
      static_cast<std::uint32_t>(b[76]) | static_cast<std::uint32_t>(b[77]) << 8 |
      static_cast<std::uint32_t>(b[78]) << 16 | static_cast<std::uint32_t>(b[79]) << 24;
  check(file_size == b.size());
  check(be16(b, varfile::data_size_offset) == b.size() - varfile::data_size_offset - 4);
  check(be16(b, varfile::cursor_offset) == position);
  const std::uint32_t sum = std::accumulate(b.begin() + varfile::data_size_offset, b.end() - 2, 0u);
  check((b[b.size() - 2] | b[b.size() - 1] << 8) == (sum & 0xFFFF));
  check(b[b.size() - 4] == 0 && b[b.size() - 3] == varfile::closing_byte);
  check(Bytes(b.begin() + varfile::text_offset, b.end() - 4) == calculator);
  check(std::memcmp(folder.data(), &b[varfile::folder_offset], folder.size()) == 0);
  check(std::memcmp(name.data(), &b[varfile::varname_offset], name.size()) == 0);
  for (std::size_t i = name.size(); i < 8; ++i) check(b[varfile::varname_offset + i] == 0);
  check(varfile::decode(b) == back);
  return 0;
}
