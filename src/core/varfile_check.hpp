// What a file read with -ip says about itself that the reader does not
// need: whether it is a text variable file as the calculator and its link
// software write one. Pure; the findings are told as notes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "varfile.hpp"

namespace varfile {

// The facts of a text variable file that do not hold for a file.
struct Findings {
  std::uint64_t length = 0;  // the file's bytes, as far as they were read
  bool too_short = false;    // shorter than any variable file: nothing else is told
  bool no_signature = false;
  std::optional<unsigned> variables;  // the count, when it is not one
  std::optional<unsigned> type;       // the type, when it is not text
  bool sizes = false;                 // a size field that fits the length in no known form
  bool unterminated = false;          // the text runs to the end of the file
  bool checksum = false;
};

// The largest file a variable can be: its text at the limit.
inline constexpr std::size_t max_file_size = overhead + max_text;

// Whether a data size field tells the bytes that follow it through the
// closing byte (true_size), or one fewer, as older writers left it.
bool data_size_fits(std::uint64_t field, std::uint64_t true_size);

// Whether a stored checksum is the sum of the data's bytes, or 255 more
// where a one-short data size carried into its high byte: for a text whose
// length (its bytes after the first mark) ends in 252 to 255.
bool checksum_fits(std::uint16_t stored, std::uint16_t sum, std::uint64_t text_bytes);

// Looks at a file's bytes as they are read, before the reader changes them.
class FileCheck {
 public:
  void feed(std::span<const std::uint8_t> bytes);
  // More bytes could still change the findings: the checksum of a file
  // that may be a variable's needs its end.
  [[nodiscard]] bool wants_more() const { return length_ <= max_file_size; }
  // The findings, once the reader is done: terminated when it found the
  // text's zero, complete when the file was read to its end.
  [[nodiscard]] Findings finish(bool terminated, bool complete) const;

 private:
  std::array<std::uint8_t, header_size> header_{};
  std::uint64_t length_ = 0;
  std::uint16_t sum_ = 0;  // of the bytes from data_size_offset on, up to max_file_size
  std::array<std::uint8_t, 2> last_{};  // the last two bytes read
};

}  // namespace varfile
