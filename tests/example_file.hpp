// The three-line example: a short PC text and the 102-byte variable file it
// becomes with no model option, folder main, variable TEST, the default
// description and the cursor at 1. Shared by the encoder's golden test and
// the black-box tests of both directions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "varfile.hpp"

namespace testing_support::example {

using std::string_view_literals::operator""sv;

// A, B, CR, LF, C, CR, LF.
inline constexpr std::string_view pc_text = "AB\r\nC\r\n"sv;

// A run of bytes of the file and where it stands.
struct Field {
  std::size_t offset;
  std::string_view bytes;
};

// The first line mark and the seven bytes the text becomes.
inline constexpr std::size_t text_end = varfile::text_offset + 1 + 7;

inline constexpr Field fields[] = {
    {varfile::signature_offset, "**TI89**"sv},  // no model option: the TI-89
    {varfile::marker1_offset, "\x01\x00"sv},
    {varfile::folder_offset, "main\0\0\0\0"sv},  // zero padded
    {varfile::description_offset, "Converted using Mirvex v1.5             "sv},
    {varfile::entries_offset, "\x01\x00"sv},                       // one variable
    {varfile::entry_offset_field, "\x52\x00\x00\x00"sv},           // its data at offset 82
    {varfile::varname_offset, "TEST\0\0\0\0"sv},                   // zero padded
    {varfile::type_offset, "\x0B\x00\x00\x00"sv},                  // text type, attribute, reserved
    {varfile::file_size_offset, "\x66\x00\x00\x00"sv},             // 102 bytes
    {varfile::magic_offset, "\xA5\x5A"sv},                         //
    {varfile::data_offset, "\x00\x00\x00\x00"sv},                  //
    {varfile::data_size_offset, "\x00\x0C"sv},                     // 12 bytes follow, big-endian
    {varfile::cursor_offset, "\x00\x01"sv},                        // cursor 1, big-endian
    {varfile::text_offset, "\x20\x41\x42\x0D\x20\x43\x0D\x20"sv},  // mark A B CR, mark C CR, mark
    {text_end, "\x00\xE0"sv},                                      // terminator, closing byte
    {text_end + 2, "\x2D\x02"sv},                                  // checksum 0x022D
};

// Every field starts where the one before it ends, and the last ends the file.
constexpr bool fields_are_contiguous() {
  std::size_t at = 0;
  for (const Field& field : fields) {
    if (field.offset != at) return false;
    at += field.bytes.size();
  }
  return at == 102;
}
static_assert(fields_are_contiguous());
static_assert(fields[3].bytes.size() == description_length);

// The whole file.
inline const std::string file = [] {
  std::string bytes;
  for (const Field& field : fields) bytes += field.bytes;
  return bytes;
}();

// Everything before the first line mark.
inline const std::string header = file.substr(0, varfile::header_size);

}  // namespace testing_support::example
