// Group files made for the tests: from texts by the program's own writer,
// or laid out entry by entry as other software may write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "group.hpp"
#include "varfile.hpp"

namespace testing_support::groups {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A text variable file as -ic writes it.
inline Bytes text_file(std::string_view text, std::string_view folder, std::string_view name,
                       targets target = targets::TI89) {
  const varfile::Header header{target, folder, name, "", 1};
  return varfile::encode(bytes(text), header).bytes;
}

inline Bytes group_of(const std::vector<Bytes>& files, std::string_view comment = "a group") {
  std::vector<std::span<const std::uint8_t>> spans(files.begin(), files.end());
  return group_file::write(spans, comment).value();
}

inline void put_le16(Bytes& file, std::size_t at, unsigned value) {
  file[at] = static_cast<std::uint8_t>(value & 0xFF);
  file[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline void put_le32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t le32_at(const Bytes& file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                    file[at + 3] << 24);
}

// Where an entry of the table begins, counted from 1.
inline std::size_t row(std::size_t entry) {
  return group_file::table_offset + (entry - 1) * group_file::entry_size;
}

// An entry of a group laid out by hand.
struct Entry {
  std::uint8_t type;
  std::string name;
  unsigned count = 0;  // of a folder's variables
  Bytes stored;        // of a variable: the bytes after a single-variable file's header
};

// Each entry in the order given, each variable's stored bytes after the
// table in that order, a folder's offset that of the variable after it.
inline Bytes laid_out(const std::vector<Entry>& entries, std::string_view header_folder = {}) {
  Bytes file(group_file::table_offset + entries.size() * group_file::entry_size +
                 group_file::table_end_size,
             0);
  std::copy_n("**TI89**\x01\x00", 10, file.begin());
  std::copy(header_folder.begin(), header_folder.end(),
            file.begin() + static_cast<std::ptrdiff_t>(varfile::folder_offset));
  put_le16(file, group_file::count_offset, static_cast<unsigned>(entries.size()));
  std::size_t data = file.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = row(i + 1);
    put_le32(file, at, static_cast<std::uint32_t>(data));
    std::copy(entries[i].name.begin(), entries[i].name.end(),
              file.begin() + static_cast<std::ptrdiff_t>(at + group_file::entry_name_offset));
    file[at + group_file::entry_type_offset] = entries[i].type;
    put_le16(file, at + group_file::entry_count_offset, entries[i].count);
    data += entries[i].stored.size();
  }
  for (const Entry& entry : entries)
    file.insert(file.end(), entry.stored.begin(), entry.stored.end());
  const std::size_t end = row(entries.size() + 1);
  put_le32(file, end, static_cast<std::uint32_t>(file.size()));
  file[end + 4] = 0xA5;
  file[end + 5] = 0x5A;
  return file;
}

// A text's stored bytes: those after the header of its single-variable file.
inline Bytes stored_text(std::string_view text) {
  const Bytes file = text_file(text, "main", "x");
  return {file.begin() + varfile::data_offset, file.end()};
}

// A variable of another type: its lead, a size and a checksum.
inline Bytes stored_other() { return {0, 0, 0, 0, 0x00, 0x01, 0x2A, 0x2B, 0x00}; }

inline std::string as_string(const Bytes& file) { return {file.begin(), file.end()}; }

}  // namespace testing_support::groups
