// The portable twins first, then the vector kernels of x86-64, then the
// dispatch between them.
#include "kernels.hpp"

#include <algorithm>
#include <array>

// The vector kernels are built for x86-64 unless MIRVEX_NO_VECTOR asks for
// the portable ones alone.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(MIRVEX_NO_VECTOR)
#define MIRVEX_X86_KERNELS 1
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// glibc's record of the processor's features, made at start. Asking the
// compiler's runtime instead runs cpuid again at every start, which costs
// more than converting a small file where cpuid traps to a hypervisor.
#if defined(__clang__)
#define _Bool bool  // the header is written for C, which GCC also takes in C++
#endif
#include <sys/platform/x86.h>
#undef _Bool
#define MIRVEX_GLIBC_CPU_FEATURES 1
#endif
#endif

namespace kernels {
namespace {

constexpr std::uint8_t carriage_return = '\r';
constexpr std::uint8_t line_feed = '\n';

// The portable twins: the reference that every vector kernel must match,
// and the kernels where no vector one exists. The vector kernels finish
// with them what is left after their last whole step.

// From CR to CR with memchr.
Scanned decode_portable(std::uint8_t* p, std::uint8_t* const end) {
  std::uint8_t* const zero = find(p, end, 0);
  for (;;) {
    std::uint8_t* cr = find(p, zero, carriage_return);
    if (cr == zero) return {zero, zero != end};
    if (cr + 1 == end) return {end, false};  // the mark lies in the next block
    // The next line's mark becomes the LF; a CR right before the terminator
    // ends the text, its LF taking the terminator's place.
    cr[1] = line_feed;
    if (cr + 1 == zero) return {zero + 1, true};
    p = cr + 2;
  }
}

// The pairs (p[k], p[k + 1]) for k from i up to last that are a line end
// gaining a mark: in byte-wide chunks and without branches, so that the
// compiler may vectorize the loop; a chunk of 255 cannot overflow its
// counter. lf_counts is 1 when a lone LF ends a line, else 0.
std::size_t count_pairs_portable(const std::uint8_t* p, std::size_t i, std::size_t last,
                                 std::uint8_t lf_counts) {
  std::size_t added = 0;
  for (std::size_t start = i; start < last; start += 255) {
    const std::size_t stop = std::min(last, start + 255);
    std::uint8_t chunk = 0;
    for (std::size_t k = start; k < stop; ++k)
      chunk = static_cast<std::uint8_t>(
          chunk + ((p[k] == carriage_return) & (p[k + 1] != line_feed)) +
          (((p[k + 1] == line_feed) & (p[k] != carriage_return)) & lf_counts));
    added += chunk;
  }
  return added;
}

std::size_t sum_portable(const std::uint8_t* p, std::size_t i, std::size_t size) {
  std::size_t total = 0;
  for (; i < size; ++i) total += p[i];
  return total;
}

// Bytes that stand for themselves both ways: printable ASCII and the tab,
// line feed and carriage return. Most of a text is long runs of them.
constexpr auto stands_for_itself = [] {
  std::array<bool, 256> same{};
  for (unsigned byte = 0x20; byte < 0x7F; ++byte) same[byte] = true;
  same['\t'] = same['\n'] = same['\r'] = true;
  return same;
}();

std::size_t copy_plain_portable(const std::uint8_t* in, std::size_t run, std::size_t size,
                                std::uint8_t* out) {
  for (; run < size && stands_for_itself[in[run]]; ++run) out[run] = in[run];
  return run;
}

std::size_t ascii_portable(const std::uint8_t* p, std::size_t run, std::size_t size) {
  while (run < size && p[run] < 0x80) ++run;
  return run;
}

#if MIRVEX_X86_KERNELS

// One byte at a time from p up to stop, where p[-1] is decoded text
// already: p[-1] is a CR exactly when p is a line's mark. Returns true at
// the terminator, with p one past the text.
inline bool decode_bytes(std::uint8_t*& p, std::uint8_t* const stop) {
  for (; p < stop; ++p) {
    if (p[-1] == carriage_return) {
      const bool terminator = *p == 0;
      *p = line_feed;
      if (terminator) {
        ++p;
        return true;
      }
    } else if (*p == 0) {
      return true;
    }
  }
  return false;
}

// The vector decode scans take 64 bytes a step. A byte whose predecessor
// is a CR becomes LF by a blend; which bytes those are comes from the CRs
// shifted by one place, carried in registers from vector to vector (reading
// the predecessors from memory would wait on the store just made). That
// holds while no CR follows a CR (a CR that is a mark does not make the
// next byte one) and no zero ends the text; a step that finds either is
// decoded a byte at a time instead. Both are rare: a zero once, and a CR as
// a line's mark only in unusual files.

Scanned decode_sse2(std::uint8_t* p, std::uint8_t* const end) {
  if (p == end) return {end, false};
  if (*p == 0) return {p, true};
  ++p;  // from here on p[-1] is decoded text
  const __m128i cr = _mm_set1_epi8(static_cast<char>(carriage_return));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  const __m128i zero = _mm_setzero_si128();
  constexpr int vectors = 4;
  constexpr std::ptrdiff_t step = vectors * 16;
  // Whether the byte before p is a CR of the text, in the last lane.
  __m128i cr_before = _mm_set1_epi8(p[-1] == carriage_return ? -1 : 0);
  while (end - p >= step) {
    __m128i bytes[vectors];
    __m128i is_mark[vectors];
    __m128i cr_after_cr = zero;
    __m128i lowest = cr;  // lanes of the least bytes so far: a zero shows
    for (int i = 0; i < vectors; ++i) {
      bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const __m128i is_cr = _mm_cmpeq_epi8(bytes[i], cr);
      is_mark[i] = _mm_or_si128(_mm_slli_si128(is_cr, 1), _mm_srli_si128(cr_before, 15));
      cr_before = is_cr;
      cr_after_cr = _mm_or_si128(cr_after_cr, _mm_and_si128(is_mark[i], is_cr));
      lowest = _mm_min_epu8(lowest, bytes[i]);
    }
    if (_mm_movemask_epi8(_mm_or_si128(cr_after_cr, _mm_cmpeq_epi8(lowest, zero))) != 0) {
      if (decode_bytes(p, p + step)) return {p, true};
      cr_before = _mm_set1_epi8(p[-1] == carriage_return ? -1 : 0);
      continue;
    }
    for (int i = 0; i < vectors; ++i) {
      const __m128i decoded =
          _mm_or_si128(_mm_and_si128(is_mark[i], lf), _mm_andnot_si128(is_mark[i], bytes[i]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * i), decoded);
    }
    p += step;
  }
  if (decode_bytes(p, end)) return {p, true};
  return {end, false};
}

__attribute__((target("avx2"))) Scanned decode_avx2(std::uint8_t* p, std::uint8_t* const end) {
  if (p == end) return {end, false};
  if (*p == 0) return {p, true};
  ++p;  // from here on p[-1] is decoded text
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(carriage_return));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(line_feed));
  const __m256i zero = _mm256_setzero_si256();
  constexpr int vectors = 2;
  constexpr std::ptrdiff_t step = vectors * 32;
  // Whether the byte before p is a CR of the text, in the last lane.
  __m256i cr_before = _mm256_set1_epi8(p[-1] == carriage_return ? -1 : 0);
  while (end - p >= step) {
    __m256i bytes[vectors];
    __m256i is_mark[vectors];
    __m256i cr_after_cr = zero;
    __m256i lowest = cr;  // lanes of the least bytes so far: a zero shows
    for (int i = 0; i < vectors; ++i) {
      bytes[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      const __m256i is_cr = _mm256_cmpeq_epi8(bytes[i], cr);
      // Shifted by one byte across the two halves: the last byte of
      // cr_before's high half comes first.
      const __m256i halves = _mm256_permute2x128_si256(cr_before, is_cr, 0x21);
      is_mark[i] = _mm256_alignr_epi8(is_cr, halves, 15);
      cr_before = is_cr;
      cr_after_cr = _mm256_or_si256(cr_after_cr, _mm256_and_si256(is_mark[i], is_cr));
      lowest = _mm256_min_epu8(lowest, bytes[i]);
    }
    const __m256i odd = _mm256_or_si256(cr_after_cr, _mm256_cmpeq_epi8(lowest, zero));
    if (!_mm256_testz_si256(odd, odd)) {
      if (decode_bytes(p, p + step)) return {p, true};
      cr_before = _mm256_set1_epi8(p[-1] == carriage_return ? -1 : 0);
      continue;
    }
    for (int i = 0; i < vectors; ++i) {
      const __m256i decoded = _mm256_blendv_epi8(bytes[i], lf, is_mark[i]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * i), decoded);
    }
    p += step;
  }
  if (decode_bytes(p, end)) return {p, true};
  return {end, false};
}

// Sixteen pairs a step, each lane counting up to 255 before it is summed.
std::size_t count_pairs_sse2(const std::uint8_t* p, std::size_t last, std::uint8_t lf_counts) {
  const __m128i cr = _mm_set1_epi8(static_cast<char>(carriage_return));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  const __m128i lf_mask = _mm_set1_epi8(static_cast<char>(lf_counts != 0 ? 0xFF : 0));
  const __m128i zero = _mm_setzero_si128();
  std::size_t added = 0;
  std::size_t i = 0;
  while (i + 16 <= last) {
    __m128i lanes = zero;
    for (int step = 0; step < 255 && i + 16 <= last; ++step, i += 16) {
      const __m128i is_cr =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), cr);
      const __m128i next_lf =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1)), lf);
      const __m128i lone_cr = _mm_andnot_si128(next_lf, is_cr);
      const __m128i lone_lf = _mm_and_si128(_mm_andnot_si128(is_cr, next_lf), lf_mask);
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(lone_cr, lone_lf));  // a mask is -1
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    added += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  return added + count_pairs_portable(p, i, last, lf_counts);
}

// Sixteen bytes a step, summed into two 64-bit lanes.
std::size_t sum_sse2(const std::uint8_t* p, std::size_t size) {
  __m128i sums = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16)
    sums =
        _mm_add_epi64(sums, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                         _mm_setzero_si128()));
  return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_srli_si128(sums, 8))) +
         sum_portable(p, i, size);
}

// Whole blocks of sixteen are stored even where the run ends inside them.
std::size_t copy_plain_sse2(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(carriage_return));
  std::size_t run = 0;
  for (; run + 16 <= size; run += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + run));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + run), v);
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
    const __m128i controls = _mm_or_si128(
        _mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(printable, controls)));
    if (mask != 0xFFFFu) return run + static_cast<std::size_t>(__builtin_ctz(~mask));
  }
  return copy_plain_portable(in, run, size, out);
}

std::size_t ascii_sse2(const std::uint8_t* p, std::size_t size) {
  std::size_t run = 0;
  for (; run + 16 <= size; run += 16) {
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + run))));
    if (high != 0) return run + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return ascii_portable(p, run, size);
}

#endif

}  // namespace

bool scan_supported(Scan scan) {
  switch (scan) {
    case Scan::portable: return true;
#if MIRVEX_X86_KERNELS
    case Scan::sse2: return true;  // every x86-64 processor has SSE2
#if MIRVEX_GLIBC_CPU_FEATURES
    case Scan::avx2: return CPU_FEATURE_ACTIVE(AVX2);
#else
    case Scan::avx2: return __builtin_cpu_supports("avx2") != 0;
#endif
#else
    case Scan::sse2:
    case Scan::avx2: return false;
#endif
  }
  return false;
}

Scan fastest_scan() {
  if (scan_supported(Scan::avx2)) return Scan::avx2;
  if (scan_supported(Scan::sse2)) return Scan::sse2;
  return Scan::portable;
}

Scanned decode_text(Scan scan, std::uint8_t* from, std::uint8_t* end) {
#if MIRVEX_X86_KERNELS
  if (scan == Scan::avx2) return decode_avx2(from, end);
  if (scan == Scan::sse2) return decode_sse2(from, end);
#endif
  (void)scan;
  return decode_portable(from, end);
}

std::size_t count_added_marks(Scan scan, std::span<const std::uint8_t> text,
                              bool lone_line_feeds_end_lines) {
  if (text.empty()) return 0;
  const std::uint8_t* p = text.data();
  const std::size_t last = text.size() - 1;
  const auto lf_counts = static_cast<std::uint8_t>(lone_line_feeds_end_lines);
#if MIRVEX_X86_KERNELS
  std::size_t added = scan != Scan::portable ? count_pairs_sse2(p, last, lf_counts)
                                             : count_pairs_portable(p, 0, last, lf_counts);
#else
  (void)scan;
  std::size_t added = count_pairs_portable(p, 0, last, lf_counts);
#endif
  // The last byte has no successor, the first no predecessor.
  added += static_cast<std::size_t>(p[last] == carriage_return);
  return added + static_cast<std::size_t>((p[0] == line_feed) & lf_counts);
}

std::size_t byte_sum(Scan scan, std::span<const std::uint8_t> bytes) {
#if MIRVEX_X86_KERNELS
  if (scan != Scan::portable) return sum_sse2(bytes.data(), bytes.size());
#endif
  (void)scan;
  return sum_portable(bytes.data(), 0, bytes.size());
}

std::size_t copy_plain_run(Scan scan, std::span<const std::uint8_t> in, std::uint8_t* out) {
#if MIRVEX_X86_KERNELS
  if (scan != Scan::portable) return copy_plain_sse2(in.data(), in.size(), out);
#endif
  (void)scan;
  return copy_plain_portable(in.data(), 0, in.size(), out);
}

std::size_t ascii_run(Scan scan, std::span<const std::uint8_t> bytes) {
#if MIRVEX_X86_KERNELS
  if (scan != Scan::portable) return ascii_sse2(bytes.data(), bytes.size());
#endif
  (void)scan;
  return ascii_portable(bytes.data(), 0, bytes.size());
}

}  // namespace kernels
