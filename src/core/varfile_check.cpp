#include "varfile_check.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace varfile {

bool data_size_fits(std::uint64_t field, std::uint64_t true_size) {
  return field == true_size || field + 1 == true_size;
}

bool checksum_fits(std::uint16_t stored, std::uint16_t sum, std::uint64_t text_bytes) {
  return stored == sum ||
         ((text_bytes & 0xFFu) >= 252 && stored == static_cast<std::uint16_t>(sum + 255));
}

void FileCheck::feed(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (length_ < header_size) {
    const auto in_header =
        static_cast<std::size_t>(std::min<std::uint64_t>(header_size - length_, bytes.size()));
    std::copy_n(bytes.begin(), in_header, header_.begin() + static_cast<std::ptrdiff_t>(length_));
  }
  // The checksum's bytes start at the data size; a file larger than any
  // variable's has no checksum worth summing.
  if (length_ + bytes.size() > data_size_offset && length_ <= max_file_size) {
    // Both lie within the block, whose size fits a size_t even where a
    // file's length does not (wasm32).
    const auto from =
        static_cast<std::size_t>(length_ < data_size_offset ? data_size_offset - length_ : 0);
    const auto to = static_cast<std::size_t>(
        std::min<std::uint64_t>(bytes.size(), max_file_size + 1 - length_));
    if (from < to)
      sum_ = static_cast<std::uint16_t>(sum_ + checksum(bytes.subspan(from, to - from)));
  }
  if (bytes.size() >= 2) {
    last_ = {bytes[bytes.size() - 2], bytes.back()};
  } else {
    last_ = {last_[1], bytes.back()};
  }
  length_ += bytes.size();
}

Findings FileCheck::finish(bool terminated, bool complete) const {
  Findings found;
  found.length = length_;
  if (length_ < overhead) {
    found.too_short = true;
    return found;
  }
  found.no_signature = !is_signature(header_);
  const unsigned variables = static_cast<unsigned>(header_[entries_offset]) |
                             static_cast<unsigned>(header_[entries_offset + 1]) << 8;
  if (variables != 1) found.variables = variables;
  if (header_[type_offset] != text_type) found.type = header_[type_offset];
  found.unterminated = !terminated;
  if (!complete && length_ <= max_file_size) return found;  // the length is not known

  // Both sizes are accepted true and one short, as older writers left them.
  const std::uint64_t file_size = static_cast<std::uint64_t>(header_[file_size_offset]) |
                                  static_cast<std::uint64_t>(header_[file_size_offset + 1]) << 8 |
                                  static_cast<std::uint64_t>(header_[file_size_offset + 2]) << 16 |
                                  static_cast<std::uint64_t>(header_[file_size_offset + 3]) << 24;
  const std::uint64_t data_size =
      static_cast<std::uint64_t>(header_[data_size_offset]) << 8 | header_[data_size_offset + 1];
  // The data size counts what follows it through the closing byte: all but
  // the checksum.
  const std::uint64_t true_data_size = length_ - (data_size_offset + 2) - 2;
  found.sizes = (file_size != length_ && file_size != length_ - 1) ||
                !data_size_fits(data_size, true_data_size);
  if (length_ > max_file_size) return found;

  // The checksum is the sum of the bytes from the data size through the
  // closing byte.
  const auto stored = static_cast<std::uint16_t>(static_cast<unsigned>(last_[0]) |
                                                 static_cast<unsigned>(last_[1]) << 8);
  const auto sum = static_cast<std::uint16_t>(sum_ - last_[0] - last_[1]);
  found.checksum = !checksum_fits(stored, sum, length_ - overhead);
  return found;
}

}  // namespace varfile
