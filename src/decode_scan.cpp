#include "decode_scan.hpp"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define MIRVEX_X86_64 1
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

namespace varfile {
namespace scan {
namespace {

// From CR to CR with memchr: the reference that every other scan must
// match, and the scan where no vector one exists.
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

#if MIRVEX_X86_64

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

// The vector scans take 64 bytes a step. A byte whose predecessor is a CR
// becomes LF by a blend; which bytes those are comes from the CRs shifted
// by one place, carried in registers from vector to vector (reading the
// predecessors from memory would wait on the store just made). That holds
// while no CR follows a CR (a CR that is a mark does not make the next byte
// one) and no zero ends the text; a step that finds either is decoded a
// byte at a time instead. Both are rare: a zero once, and a CR as a line's
// mark only in unusual files.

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

#endif

}  // namespace

Scanned decode_text(Scan scan, std::uint8_t* from, std::uint8_t* end) {
  switch (scan) {
#if MIRVEX_X86_64
    case Scan::sse2: return decode_sse2(from, end);
    case Scan::avx2: return decode_avx2(from, end);
#endif
    default: return decode_portable(from, end);
  }
}

}  // namespace scan

bool scan_supported(Scan scan) {
  switch (scan) {
    case Scan::portable: return true;
#if MIRVEX_X86_64
    case Scan::sse2: return true;  // every x86-64 processor has SSE2
#if MIRVEX_GLIBC_CPU_FEATURES
    case Scan::avx2: return CPU_FEATURE_ACTIVE(AVX2);
#else
    case Scan::avx2: return __builtin_cpu_supports("avx2") != 0;
#endif
#endif
    default: return false;
  }
}

Scan fastest_scan() {
  if (scan_supported(Scan::avx2)) return Scan::avx2;
  if (scan_supported(Scan::sse2)) return Scan::sse2;
  return Scan::portable;
}

}  // namespace varfile
