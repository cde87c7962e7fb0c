// The core's passes over a text, each a vector kernel with its portable
// twin, and the one place that chooses between them: the reader's decode
// scan, the writer's survey of a PC text and its lines made with the
// checksum summed, the byte sum of a file read back, the test for bytes
// above 0x7F, and the runs of plain ASCII that the UTF-8 conversions copy
// or skip. Every kernel gives the bytes of its portable twin, which is
// always built; a build without vector code has only the twins. The
// choice is made once: callers ask active() for the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kernels {

// Which kernels run: the portable ones, or those that take 16 or 32 bytes
// at a time with SSE2 or AVX2 on x86-64.
enum class Scan : std::uint8_t { portable, sse2, avx2 };

// True when this build has the scan and this processor can run it.
bool scan_supported(Scan scan);

// The first byte of [from, to) equal to byte, or to. The C library's
// memchr chooses its own vector code.
template <typename Byte>
Byte* find(Byte* from, Byte* to, std::uint8_t byte) {
  if (from == to) return to;  // an empty range may have no storage at all
  auto* hit = std::memchr(from, byte, static_cast<std::size_t>(to - from));
  return hit != nullptr ? static_cast<Byte*>(hit) : to;
}

// Where a decode scan stopped.
struct Scanned {
  std::uint8_t* text_end;  // one past the last byte of PC text
  bool terminated;         // the text's terminating zero was reached
};

// What one walk over a PC text finds before its first zero byte.
struct Survey {
  std::size_t size = 0;     // the bytes before the first zero, or all of them
  std::size_t cr_lf = 0;    // CRs followed by an LF
  std::size_t lone_cr = 0;  // CRs followed by no LF (the last byte's included)
  std::size_t lone_lf = 0;  // LFs that follow no CR (the first byte's included)
  bool high_bytes = false;  // a byte above 0x7F
};

// One set of kernels: all portable, or all of one instruction set.
struct Table {
  Scan scan;

  // Decodes calculator text in [from, end) in place: the byte after each
  // CR of the text, the next line's mark, becomes LF; the text ends at the
  // first zero, and a zero that is a CR's mark becomes that LF and ends the
  // text as well. The byte before from, if there is one, must not be a CR
  // of the text. A CR of the text stays a CR and a mark never does, so the
  // scan ended on a CR of the text that owes an LF exactly when
  // text_end[-1] is a CR.
  Scanned (*decode_text)(std::uint8_t* from, std::uint8_t* end);

  // The line ends and high bytes of a PC text, up to its first zero.
  Survey (*survey)(std::span<const std::uint8_t> text);

  // Replaces every byte equal to from by to, in place; returns the sum of
  // the bytes as they are then (modulo the range of size_t).
  std::size_t (*replace_and_sum)(std::span<std::uint8_t> bytes, std::uint8_t from, std::uint8_t to);

  // Turns the PC text in the first size bytes of text into calculator
  // lines that fill all of text, in place, from the back: CR LF becomes CR
  // and mark, a lone CR gains the mark, and a lone LF becomes the mark or,
  // when lone_line_feeds_end_lines, CR and mark. text.size() is size and
  // the marks added (what survey counts).
  void (*spread_lines)(std::span<std::uint8_t> text, std::size_t size, std::uint8_t mark,
                       bool lone_line_feeds_end_lines);

  // The sum of the bytes (modulo the range of size_t).
  std::size_t (*byte_sum)(std::span<const std::uint8_t> bytes);

  // True when any byte is above 0x7F.
  bool (*has_high_bytes)(std::span<const std::uint8_t> bytes);

  // The length of the run of bytes at the start of in that stand for
  // themselves both in ASCII and on the calculator: printable ASCII, tab,
  // LF and CR. The run is copied to out, which has room for in.size()
  // bytes; bytes of out after the run may be written too, for the caller
  // to write over.
  std::size_t (*copy_plain_run)(std::span<const std::uint8_t> in, std::uint8_t* out);

  // The length of the run of ASCII bytes at the start of bytes.
  std::size_t (*ascii_run)(std::span<const std::uint8_t> bytes);
};

// The fastest kernels this processor runs, chosen once, on first use.
const Table& active();

// The kernels of one scan, for tests and benchmarks; the portable ones
// where scan_supported refuses the scan.
const Table& for_scan(Scan scan);

}  // namespace kernels
