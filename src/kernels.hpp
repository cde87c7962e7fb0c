// The core's vector kernels and their portable twins, and the one place
// that chooses between them at run time: the reader's decode scan, the
// writer's line-end count and checksum, and the runs of plain ASCII that
// the UTF-8 conversions copy or skip. Every kernel gives the bytes of its
// portable twin, which is always built; a build without vector code has
// only the twins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kernels {

// Which kernels run: the portable ones, or those that take 16 or 32 bytes
// at a time with SSE2 or AVX2 on x86-64. A kernel without an AVX2 version
// runs its SSE2 one under avx2.
enum class Scan : std::uint8_t { portable, sse2, avx2 };

// True when this build has the scan and this processor can run it.
bool scan_supported(Scan scan);
// The fastest scan this processor can run.
Scan fastest_scan();

// Every kernel below takes a scan that scan_supported accepts.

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

// Decodes calculator text in [from, end) in place: the byte after each CR
// of the text, the next line's mark, becomes LF; the text ends at the first
// zero, and a zero that is a CR's mark becomes that LF and ends the text
// as well. The byte before from, if there is one, must not be a CR of the
// text. A CR of the text stays a CR and a mark never does, so the scan
// ended on a CR of the text that owes an LF exactly when text_end[-1] is a CR.
Scanned decode_text(Scan scan, std::uint8_t* from, std::uint8_t* end);

// The line ends of a PC text that gain a line mark on the calculator: CRs
// not followed by an LF and, when lone_line_feeds_end_lines, LFs that
// follow no CR.
std::size_t count_added_marks(Scan scan, std::span<const std::uint8_t> text,
                              bool lone_line_feeds_end_lines);

// The sum of the bytes (modulo the range of size_t).
std::size_t byte_sum(Scan scan, std::span<const std::uint8_t> bytes);

// The length of the run of bytes at the start of in that stand for
// themselves both in ASCII and on the calculator: printable ASCII, tab, LF
// and CR. The run is copied to out, which has room for in.size() bytes;
// bytes of out after the run may be written too, for the caller to write
// over.
std::size_t copy_plain_run(Scan scan, std::span<const std::uint8_t> in, std::uint8_t* out);

// The length of the run of ASCII bytes at the start of bytes.
std::size_t ascii_run(Scan scan, std::span<const std::uint8_t> bytes);

}  // namespace kernels
