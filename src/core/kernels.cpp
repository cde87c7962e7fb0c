// The portable twins first, then the vector kernels of x86-64, written
// once in kernels_vector.hpp over each instruction set's vector type, then
// the tables and the choice between them.
#include "kernels.hpp"

#include <algorithm>
#include <array>
#include <cassert>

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
// and the kernels where no vector one exists. Their loops are written
// without branches where they can be, so that the compiler may vectorize
// them (the page's build has only these). The vector kernels finish with
// the _from forms what is left after their last whole step.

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

bool has_high_bytes_from(const std::uint8_t* p, std::size_t i, std::size_t size) {
  // An OR over all bytes: no branch in the loop.
  std::uint8_t any = 0;
  for (; i < size; ++i) any = static_cast<std::uint8_t>(any | p[i]);
  return (any & 0x80) != 0;
}

// The pairs (p[k], p[k + 1]) for k from i up to last: CRs, LFs after a
// byte, and CR LF pairs, in byte-wide chunks; a chunk of 255 cannot
// overflow its counters.
void count_pairs(const std::uint8_t* p, std::size_t i, std::size_t last, Survey& found) {
  for (std::size_t start = i; start < last; start += 255) {
    const std::size_t stop = std::min(last, start + 255);
    std::uint8_t crs = 0;
    std::uint8_t line_feeds = 0;
    std::uint8_t pairs = 0;
    for (std::size_t k = start; k < stop; ++k) {
      const bool is_cr = p[k] == carriage_return;
      const bool lf_next = p[k + 1] == line_feed;
      crs = static_cast<std::uint8_t>(crs + is_cr);
      line_feeds = static_cast<std::uint8_t>(line_feeds + lf_next);
      pairs = static_cast<std::uint8_t>(pairs + (is_cr & lf_next));
    }
    found.cr_lf += pairs;
    found.lone_cr += static_cast<std::size_t>(crs - pairs);
    found.lone_lf += static_cast<std::size_t>(line_feeds - pairs);
  }
}

// The survey from byte i on, where no zero lies before i and the pairs
// before i, and the first byte's LF, are counted in found.
Survey finish_survey(const std::uint8_t* p, std::size_t i, std::size_t size, Survey found) {
  found.size = static_cast<std::size_t>(find(p + i, p + size, 0) - p);
  if (found.size > i) {
    count_pairs(p, i, found.size - 1, found);
    // The last byte has no successor.
    found.lone_cr += static_cast<std::size_t>(p[found.size - 1] == carriage_return);
    found.high_bytes = found.high_bytes || has_high_bytes_from(p, i, found.size);
  }
  return found;
}

Survey survey_portable(std::span<const std::uint8_t> text) {
  Survey found;
  // The first byte has no predecessor.
  found.lone_lf = static_cast<std::size_t>(!text.empty() && text[0] == line_feed);
  return finish_survey(text.data(), 0, text.size(), found);
}

std::size_t replace_and_sum_from(std::uint8_t* p, std::size_t i, std::size_t size,
                                 std::uint8_t from, std::uint8_t to) {
  std::size_t total = 0;
  for (; i < size; ++i) {
    const std::uint8_t byte = p[i] == from ? to : p[i];
    p[i] = byte;
    total += byte;
  }
  return total;
}

std::size_t replace_and_sum_portable(std::span<std::uint8_t> bytes, std::uint8_t from,
                                     std::uint8_t to) {
  return replace_and_sum_from(bytes.data(), 0, bytes.size(), from, to);
}

// One step of the spread from the back: the byte before i, with the CR
// before it when it is the LF of a CR LF. Every byte is read before o
// comes down to it: o stands above text + i by the marks still to add.
inline void spread_one(const std::uint8_t* text, std::size_t& i, std::uint8_t*& o,
                       std::uint8_t mark, bool lone_line_feeds_end_lines) {
  const std::uint8_t byte = text[--i];
  if (byte == line_feed) {
    if (i > 0 && text[i - 1] == carriage_return) {
      --i;  // CR LF: the LF stands where the mark belongs
    } else if (!lone_line_feeds_end_lines) {
      *--o = mark;
      return;
    }
    *--o = mark;
    *--o = carriage_return;
  } else if (byte == carriage_return) {
    *--o = mark;  // a lone CR gains the mark of the next line
    *--o = carriage_return;
  } else {
    *--o = byte;
  }
}

void spread_portable(std::span<std::uint8_t> text, std::size_t size, std::uint8_t mark,
                     bool lone_line_feeds_end_lines) {
  std::uint8_t* o = text.data() + text.size();
  std::size_t i = size;
  while (i > 0) spread_one(text.data(), i, o, mark, lone_line_feeds_end_lines);
  assert(o == text.data());  // text.size() counted the marks
}

std::size_t sum_from(const std::uint8_t* p, std::size_t i, std::size_t size) {
  std::size_t total = 0;
  for (; i < size; ++i) total += p[i];
  return total;
}

std::size_t sum_portable(std::span<const std::uint8_t> bytes) {
  return sum_from(bytes.data(), 0, bytes.size());
}

bool has_high_bytes_portable(std::span<const std::uint8_t> bytes) {
  return has_high_bytes_from(bytes.data(), 0, bytes.size());
}

// Bytes that stand for themselves both ways: printable ASCII and the tab,
// line feed and carriage return. Most of a text is long runs of them.
constexpr auto stands_for_itself = [] {
  std::array<bool, 256> same{};
  for (unsigned byte = 0x20; byte < 0x7F; ++byte) same[byte] = true;
  same['\t'] = same['\n'] = same['\r'] = true;
  return same;
}();

std::size_t copy_plain_from(const std::uint8_t* in, std::size_t run, std::size_t size,
                            std::uint8_t* out) {
  for (; run < size && stands_for_itself[in[run]]; ++run) out[run] = in[run];
  return run;
}

std::size_t copy_plain_portable(std::span<const std::uint8_t> in, std::uint8_t* out) {
  return copy_plain_from(in.data(), 0, in.size(), out);
}

std::size_t ascii_from(const std::uint8_t* p, std::size_t run, std::size_t size) {
  while (run < size && p[run] < 0x80) ++run;
  return run;
}

std::size_t ascii_portable(std::span<const std::uint8_t> bytes) {
  return ascii_from(bytes.data(), 0, bytes.size());
}

constexpr Table portable_table{Scan::portable,           decode_portable,     survey_portable,
                               replace_and_sum_portable, spread_portable,     sum_portable,
                               has_high_bytes_portable,  copy_plain_portable, ascii_portable};

#if MIRVEX_X86_KERNELS

// One byte at a time from p up to stop, where p[-1] is decoded text
// already: p[-1] is a CR exactly when p is a line's mark. Returns true at
// the terminator, with p one past the text. The vector decode scans hand
// over the steps they cannot take whole.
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

namespace sse2 {

// Sixteen bytes; every x86-64 processor has SSE2.
struct V {
  using Vector = __m128i;
  static constexpr std::size_t width = 16;
  static constexpr std::uint32_t all_lanes = 0xFFFFu;
  static Vector load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void store(std::uint8_t* p, Vector v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static Vector splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  static Vector zero() { return _mm_setzero_si128(); }
  static Vector eq(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
  static Vector min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
  static Vector sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
  static Vector greater(Vector a, Vector b) { return _mm_cmpgt_epi8(a, b); }
  static Vector or_(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector and_(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector blend(Vector a, Vector b, Vector mask) {
    return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a));
  }
  static std::uint32_t high_lanes(Vector v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
  }
  static bool any(Vector v) { return _mm_movemask_epi8(v) != 0; }
  static Vector sums(Vector v) { return _mm_sad_epu8(v, _mm_setzero_si128()); }
  static Vector add64(Vector a, Vector b) { return _mm_add_epi64(a, b); }
  static std::size_t total(Vector v) {
    return static_cast<std::size_t>(_mm_cvtsi128_si64(v)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_srli_si128(v, 8)));
  }
  static Vector shift_in(Vector before, Vector v) {
    return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
  }
};

#include "kernels_vector.hpp"

}  // namespace sse2

// The AVX2 kernels are compiled for AVX2 alone, and run only where the
// processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

// Thirty-two bytes, in two halves of sixteen that most instructions keep apart.
struct V {
  using Vector = __m256i;
  static constexpr std::size_t width = 32;
  static constexpr std::uint32_t all_lanes = 0xFFFFFFFFu;
  static Vector load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void store(std::uint8_t* p, Vector v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static Vector splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
  static Vector zero() { return _mm256_setzero_si256(); }
  static Vector eq(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
  static Vector min(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
  static Vector sub(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
  static Vector greater(Vector a, Vector b) { return _mm256_cmpgt_epi8(a, b); }
  static Vector or_(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  static Vector and_(Vector a, Vector b) { return _mm256_and_si256(a, b); }
  static Vector blend(Vector a, Vector b, Vector mask) { return _mm256_blendv_epi8(a, b, mask); }
  static std::uint32_t high_lanes(Vector v) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
  }
  static bool any(Vector v) { return _mm256_testz_si256(v, v) == 0; }
  static Vector sums(Vector v) { return _mm256_sad_epu8(v, _mm256_setzero_si256()); }
  static Vector add64(Vector a, Vector b) { return _mm256_add_epi64(a, b); }
  static std::size_t total(Vector v) {
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_srli_si128(halves, 8)));
  }
  // Shifted by one byte across the two halves: the last byte of before's
  // high half comes first.
  static Vector shift_in(Vector before, Vector v) {
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 15);
  }
};

#include "kernels_vector.hpp"

}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

constexpr Table sse2_table{
    Scan::sse2,         sse2::decode_text, sse2::survey,         sse2::replace_and_sum,
    sse2::spread_lines, sse2::byte_sum,    sse2::has_high_bytes, sse2::copy_plain_run,
    sse2::ascii_run};
constexpr Table avx2_table{
    Scan::avx2,         avx2::decode_text, avx2::survey,         avx2::replace_and_sum,
    avx2::spread_lines, avx2::byte_sum,    avx2::has_high_bytes, avx2::copy_plain_run,
    avx2::ascii_run};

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

const Table& for_scan(Scan scan) {
  if (!scan_supported(scan)) return portable_table;
  switch (scan) {
#if MIRVEX_X86_KERNELS
    case Scan::sse2: return sse2_table;
    case Scan::avx2: return avx2_table;
#else
    case Scan::sse2:
    case Scan::avx2:
#endif
    case Scan::portable: break;
  }
  return portable_table;
}

namespace {

Scan fastest_scan() {
  if (scan_supported(Scan::avx2)) return Scan::avx2;
  if (scan_supported(Scan::sse2)) return Scan::sse2;
  return Scan::portable;
}

}  // namespace

const Table& active() {
  // Chosen once, on first use; the initialisation of a local static is
  // safe from any thread.
  static const Table& chosen = for_scan(fastest_scan());
  return chosen;
}

}  // namespace kernels
