// The single-variable text file of the TI-89, TI-92, TI-92 Plus and
// Voyage 200: PC text to file bytes and back. Pure functions over memory;
// no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kernels.hpp"

// The calculator model a variable file is written for. INVALID means no
// model option was given and is treated everywhere as the TI-89, whose
// files the TI-89 Titanium takes as they are. The Voyage 200 takes the
// TI-92 Plus's files, under its own extension.
enum class targets : std::uint8_t { INVALID = 0, TI89 = 1, TI92 = 2, TI92P = 3, V200 = 4 };

// The description in a file's header: always this many bytes.
inline constexpr std::size_t description_length = 40;

namespace varfile {

// Layout of a text variable file. Multi-byte values are little-endian
// except the data size and the cursor, which the calculator keeps
// big-endian.
inline constexpr std::size_t signature_offset = 0;  // "**TI89**", "**TI92**" or "**TI92P*"
inline constexpr std::size_t signature_size = 8;
inline constexpr std::size_t marker1_offset = 8;  // 01 00
inline constexpr std::size_t folder_offset = 10;  // default folder, zero padded
inline constexpr std::size_t name_field_size = 8;
inline constexpr std::size_t description_offset = 18;  // 40 bytes, no terminator
inline constexpr std::size_t entries_offset = 58;      // 01 00: one variable in the file
inline constexpr std::size_t entry_offset_field = 60;  // 32-bit offset of the variable's data: 82
inline constexpr std::size_t varname_offset = 64;      // variable name, zero padded
inline constexpr std::size_t type_offset = 72;         // 0x0B, the text type
inline constexpr std::size_t attr_offset = 73;         // 00
inline constexpr std::size_t reserved_offset = 74;     // 00 00
inline constexpr std::size_t file_size_offset = 76;    // 32-bit size of the whole file
inline constexpr std::size_t magic_offset = 80;        // A5 5A
inline constexpr std::size_t data_offset = 82;         // 00 00 00 00 before the data object
inline constexpr std::size_t data_size_offset = 86;    // 16-bit big-endian size of what follows it
inline constexpr std::size_t cursor_offset = 88;       // 16-bit big-endian cursor position
inline constexpr std::size_t text_offset = 90;         // first line mark, then the text
inline constexpr std::size_t header_size = text_offset;

static_assert(marker1_offset == signature_offset + signature_size);
static_assert(folder_offset == marker1_offset + 2);
static_assert(description_offset == folder_offset + name_field_size);
static_assert(entries_offset == description_offset + description_length);
static_assert(entry_offset_field == entries_offset + 2);
static_assert(varname_offset == entry_offset_field + 4);
static_assert(type_offset == varname_offset + name_field_size);
static_assert(attr_offset == type_offset + 1 && reserved_offset == attr_offset + 1);
static_assert(file_size_offset == reserved_offset + 2);
static_assert(magic_offset == file_size_offset + 4);
static_assert(data_offset == magic_offset + 2);
static_assert(data_size_offset == data_offset + 4);
static_assert(cursor_offset == data_size_offset + 2);
static_assert(text_offset == cursor_offset + 2);

inline constexpr std::uint8_t text_type = 0x0B;
inline constexpr std::uint8_t magic[] = {0xA5, 0x5A};  // what stands at magic_offset
inline constexpr std::uint8_t line_mark = 0x20;        // the mark of an ordinary line
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t closing_byte = 0xE0;

// Bytes after the text: its terminating zero, the closing byte, the checksum.
inline constexpr std::size_t trailer_size = 4;
// A file holds the header, the first line mark, the text and the trailer.
inline constexpr std::size_t overhead = header_size + 1 + trailer_size;
static_assert(overhead == 95);

// The longest text, in calculator bytes after the first line mark.
inline constexpr std::size_t max_text = 65509;
// The encoder never needs more of its input than this: a longer run of
// non-zero bytes is too long whatever follows.
inline constexpr std::size_t max_input_needed = max_text + 1;
// The same for a UTF-8 text, whose characters take up to four bytes each,
// behind a byte-order mark of three; a sequence cut at the end is past
// the limit already.
inline constexpr std::size_t max_utf8_input_needed = 3 + 4 * (max_text + 1) + 3;
// More bytes than any variable or group file holds: a calculator keeps
// about 3 MB in all. What is no regular file (a pipe, a terminal, a device)
// is read no further than one byte beyond it, as it may never end.
inline constexpr std::size_t longest_file = 16 * 1024 * 1024;
// The highest cursor position the command line accepts.
inline constexpr std::uint16_t max_position = 65510;

// Everything the header carries besides the text.
struct Header {
  targets target = targets::INVALID;
  std::string_view folder;       // 8 bytes at most are stored
  std::string_view name;         // 8 bytes at most are stored
  std::string_view description;  // padded with blanks or cut to 40 bytes
  std::uint16_t position = 1;
};

// What a line feed that follows no carriage return becomes: the blank of
// DOS texts, or the end of a line, as in texts from Unix and macOS.
enum class LoneLineFeed : std::uint8_t { blank, ends_line };

enum class EncodeError : std::uint8_t { none, text_too_long, position_beyond_text };

// What a PC text becomes on the calculator, known before a byte is written.
struct TextPlan {
  EncodeError error = EncodeError::none;
  std::size_t pc_size = 0;  // PC bytes before the first zero byte
  // Calculator text bytes after the first line mark; when the text is too
  // long, only known to exceed max_text.
  std::size_t text_length = 0;
  LoneLineFeed lone_line_feed = LoneLineFeed::blank;
  // The line ends and high bytes of those PC bytes.
  kernels::Survey survey;
  // The size of the whole file when there is no error.
  [[nodiscard]] std::size_t file_size() const { return overhead + text_length; }
};

struct Encoded {
  EncodeError error = EncodeError::none;
  std::size_t text_length = 0;      // as in TextPlan
  std::vector<std::uint8_t> bytes;  // the whole file; empty on error
};

// The signature at the start of a file for the model.
std::string_view signature(targets target);

// Whether a file's first bytes are a signature of a model: one this
// program writes, or "**V200**", which some software writes for the
// Voyage 200.
bool is_signature(std::span<const std::uint8_t> first);

// The 16-bit sum of the bytes, modulo 65536.
std::uint16_t checksum(std::span<const std::uint8_t> bytes);

// Measures the PC text and checks it against the limit and the cursor.
TextPlan plan_text(std::span<const std::uint8_t> pc_text, std::uint16_t position,
                   LoneLineFeed lone_line_feed = LoneLineFeed::blank);

// Builds the variable file where the PC text already lies: file holds
// exactly plan.file_size() bytes, and the plan's PC text stands at
// text_offset + 1, behind the room for the header and the first mark. The
// text is turned into calculator lines in place.
void build_in_place(std::span<std::uint8_t> file, const TextPlan& plan, const Header& header);

// Builds the variable file for the PC text. A line feed becomes the blank
// mark of the next line, a lone carriage return gains one, and the text
// ends at the first zero byte.
Encoded encode(std::span<const std::uint8_t> pc_text, const Header& header,
               LoneLineFeed lone_line_feed = LoneLineFeed::blank);

// Turns PC text with CR LF line ends, as the reader gives it, into text
// with LF line ends, in place; returns the new size. Every CR the reader
// gives ends a line, so every CR goes.
std::size_t drop_carriage_returns(std::span<std::uint8_t> text);

// Reads the text back out of a variable file, in blocks of any size.
// The header and the first line mark are skipped uninterpreted; a line end
// becomes CR LF and the next line's mark is dropped, whatever its kind; the
// text ends at its terminating zero or at the end of the input.
//
// A CR and the mark after it take as many bytes as the CR LF that replaces
// them, so a block is decoded where it lies.
class TextDecoder {
 public:
  TextDecoder() = default;
  // With the given kernels, for tests and benchmarks.
  explicit TextDecoder(const kernels::Table& table) : kernels_(&table) {}
  // The header and the first line mark, which are skipped.
  static constexpr std::size_t skipped_size = header_size + 1;

  // Decodes the next block of the file in place and returns the part of it
  // that is PC text, the caller's to change as the block is.
  std::span<std::uint8_t> decode(std::span<std::uint8_t> block);
  // At the end of the file: the line feed still owed to a CR that ended the
  // last block, if any.
  std::span<const std::uint8_t> finish();
  // True once the terminating zero was seen; later blocks add nothing.
  [[nodiscard]] bool finished() const { return finished_; }

 private:
  const kernels::Table* kernels_ = &kernels::active();
  std::size_t to_skip_ = skipped_size;
  bool owes_line_feed_ = false;  // the last block ended on a CR
  bool finished_ = false;
};

// The PC text of a whole variable file.
std::vector<std::uint8_t> decode(std::span<const std::uint8_t> file);

}  // namespace varfile
