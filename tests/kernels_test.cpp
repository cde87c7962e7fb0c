// Every vector kernel against its portable twin: on inputs long enough to
// reach the vector loops, starting at every place of a 64-byte step. The
// twins that the others are held to are held to plain loops here too.
#include "kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using kernels::Scan;
using namespace std::string_view_literals;

// The vector scans this build and this processor have; none where only the
// portable kernels are built.
std::vector<Scan> vector_scans() {
  std::vector<Scan> scans;
  for (const Scan scan : {Scan::sse2, Scan::avx2})
    if (kernels::scan_supported(scan)) scans.push_back(scan);
  return scans;
}

// The portable scan too, for the kernels held to plain loops.
std::vector<Scan> every_scan() {
  std::vector<Scan> scans = vector_scans();
  scans.push_back(Scan::portable);
  return scans;
}

constexpr std::size_t alignments = 64;  // the widest step of a vector kernel

// Sizes that end inside, at and past every step: all up to three steps of
// 64 bytes, then some that cross the points where a count's lanes are
// summed (every 63 steps of 64 bytes with SSE2, 127 with AVX2).
std::vector<std::size_t> sizes() {
  std::vector<std::size_t> all;
  for (std::size_t size = 0; size <= 3 * 64 + 1; ++size) all.push_back(size);
  for (const std::size_t size :
       {63u * 64, 63u * 64 + 1, 63u * 64 + 65, 127u * 64, 127u * 64 + 1, 127u * 64 + 66, 9000u})
    all.push_back(size);
  return all;
}

// A buffer of random bytes drawn from an alphabet, with room for every
// alignment before the largest size.
Bytes random_bytes(std::string_view alphabet, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(alignments + 9000 + 64);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
  return bytes;
}

const kernels::Table& portable = kernels::for_scan(Scan::portable);

std::string scan_name(Scan scan) {
  switch (scan) {
    case Scan::portable: return "portable";
    case Scan::sse2: return "sse2";
    case Scan::avx2: return "avx2";
  }
  return "?";
}

#define VECTOR_SCANS_OR_SKIP(scans)                                        \
  const std::vector<Scan> scans = vector_scans();                          \
  if ((scans).empty()) GTEST_SKIP() << "this build has no vector kernels"; \
  static_assert(true)

// The survey as a plain loop says it.
kernels::Survey survey_byte_by_byte(std::span<const std::uint8_t> text) {
  kernels::Survey found;
  while (found.size < text.size() && text[found.size] != 0) ++found.size;
  for (std::size_t i = 0; i < found.size; ++i) {
    const bool cr_before = i > 0 && text[i - 1] == '\r';
    const bool lf_after = i + 1 < found.size && text[i + 1] == '\n';
    if (text[i] == '\r') ++(lf_after ? found.cr_lf : found.lone_cr);
    if (text[i] == '\n' && !cr_before) ++found.lone_lf;
    if (text[i] >= 0x80) found.high_bytes = true;
  }
  return found;
}

::testing::AssertionResult same_survey(const kernels::Survey& got,
                                       const kernels::Survey& expected) {
  if (got.size == expected.size && got.cr_lf == expected.cr_lf && got.lone_cr == expected.lone_cr &&
      got.lone_lf == expected.lone_lf && got.high_bytes == expected.high_bytes)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "size " << got.size << " (" << expected.size << "), CR LF " << got.cr_lf << " ("
         << expected.cr_lf << "), lone CR " << got.lone_cr << " (" << expected.lone_cr
         << "), lone LF " << got.lone_lf << " (" << expected.lone_lf << "), high bytes "
         << got.high_bytes << " (" << expected.high_bytes << ")";
}

// Mostly line ends, so that each kind meets every lane; texts of nothing
// but CRs or LFs, where every lane counts as fast as it can; a text with
// high bytes and zeros. Every scan, the portable one included, against
// the plain loop.
TEST(Kernels, SurveysMatchAPlainLoop) {
  const Bytes mixed = random_bytes("\r\n\r\nab\r", 1);
  const Bytes high = random_bytes(
      "\r\n\r\nab\r\n\x80\xC3\xA9"
      "abcdefghijklmnopqrstuvwxyz\0"sv,
      2);
  const Bytes crs(alignments + 9000 + 64, '\r');
  const Bytes lfs(alignments + 9000 + 64, '\n');
  const std::vector<Scan> scans = every_scan();
  for (const Bytes* text : {&mixed, &high, &crs, &lfs}) {
    for (const std::size_t size : sizes()) {
      for (std::size_t at = 0; at < alignments; ++at) {
        const auto part = std::span(*text).subspan(at, size);
        const kernels::Survey expected = survey_byte_by_byte(part);
        for (const Scan scan : scans)
          ASSERT_TRUE(same_survey(kernels::for_scan(scan).survey(part), expected))
              << scan_name(scan) << ", " << size << " bytes at " << at;
      }
    }
  }
}

// The zero that ends a text, and a high byte, at every place of the
// first steps, after a CR or before an LF.
TEST(Kernels, SurveysStopAtTheFirstZero) {
  Bytes text = random_bytes("\r\nab", 3);
  const std::vector<Scan> scans = every_scan();
  constexpr std::size_t size = 3 * 64 + 2;
  for (std::size_t at = 0; at < alignments; ++at) {
    for (std::size_t stop = 0; stop < size; ++stop) {
      for (const std::uint8_t stopper : {std::uint8_t{0}, std::uint8_t{0x80}}) {
        const std::uint8_t kept = text[at + stop];
        text[at + stop] = stopper;
        const auto part = std::span<const std::uint8_t>(text).subspan(at, size);
        const kernels::Survey expected = survey_byte_by_byte(part);
        for (const Scan scan : scans)
          ASSERT_TRUE(same_survey(kernels::for_scan(scan).survey(part), expected))
              << scan_name(scan) << ", byte " << static_cast<int>(stopper) << " at " << stop
              << " of bytes at " << at;
        text[at + stop] = kept;
      }
    }
  }
}

TEST(Kernels, ReplacementsAndTheirSumsMatchAPlainLoop) {
  const std::vector<Scan> scans = every_scan();
  std::string alphabet = "\n\n\n \r";
  for (int byte = 0; byte < 256; ++byte) alphabet += static_cast<char>(byte);
  const Bytes text = random_bytes(alphabet, 4);
  for (const std::size_t size : sizes()) {
    for (std::size_t at = 0; at < alignments; ++at) {
      const auto part = std::span(text).subspan(at, size);
      Bytes expected(part.begin(), part.end());
      std::size_t expected_sum = 0;
      for (auto& byte : expected) {
        if (byte == '\n') byte = ' ';
        expected_sum += byte;
      }
      for (const Scan scan : scans) {
        Bytes replaced(part.begin(), part.end());
        ASSERT_EQ(kernels::for_scan(scan).replace_and_sum(replaced, '\n', ' '), expected_sum)
            << scan_name(scan) << ", " << size << " bytes at " << at;
        ASSERT_EQ(replaced, expected) << scan_name(scan) << ", " << size << " bytes at " << at;
      }
    }
  }
}

// Texts dense in line ends of every kind, and texts of long lines whose
// ends fall at every place of a vector, spread from the back with either
// rule for a lone LF; every scan against a plain loop that writes forward.
TEST(Kernels, SpreadLinesMatchAPlainLoop) {
  const Bytes dense = random_bytes("\r\n\r\nab\r", 6);
  const Bytes sparse =
      random_bytes("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n\n", 7);
  for (const Bytes* text : {&dense, &sparse}) {
    for (const std::size_t size : sizes()) {
      for (std::size_t at = 0; at < alignments; ++at) {
        const auto part = std::span(*text).subspan(at, size);
        for (const bool lone_lf : {false, true}) {
          Bytes expected;
          for (std::size_t i = 0; i < size; ++i) {
            if (part[i] == '\r') {
              expected.insert(expected.end(), {'\r', ' '});
              if (i + 1 < size && part[i + 1] == '\n') ++i;
            } else if (part[i] == '\n') {
              if (lone_lf) expected.push_back('\r');
              expected.push_back(' ');
            } else {
              expected.push_back(part[i]);
            }
          }
          for (const Scan scan : every_scan()) {
            // The text at its place in a buffer of the spread size, behind
            // bytes that must stay as they are.
            Bytes buffer(at + expected.size(), 0xAA);
            std::copy(part.begin(), part.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
            kernels::for_scan(scan).spread_lines(std::span(buffer).subspan(at), size, ' ', lone_lf);
            ASSERT_TRUE(std::equal(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.end(),
                                   expected.begin(), expected.end()))
                << scan_name(scan) << ", " << size << " bytes at " << at
                << (lone_lf ? ", lone LF ends a line" : "");
            ASSERT_TRUE(std::all_of(buffer.begin(),
                                    buffer.begin() + static_cast<std::ptrdiff_t>(at),
                                    [](std::uint8_t b) { return b == 0xAA; }));
          }
        }
      }
    }
  }
}

// One byte above 0x7F at every place, or none.
TEST(Kernels, HighBytesAreFoundWherePlainLoopsFindThem) {
  const std::vector<Scan> scans = every_scan();
  Bytes text = random_bytes("a ~\t\n\r\x7F", 5);
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64},
                                 std::size_t{65}, std::size_t{3 * 64 + 17}}) {
    for (std::size_t at = 0; at < alignments; ++at) {
      for (std::size_t high = 0; high <= size; ++high) {
        const std::uint8_t kept = text[at + high];
        if (high < size) text[at + high] = 0x80;
        const auto part = std::span<const std::uint8_t>(text).subspan(at, size);
        for (const Scan scan : scans)
          ASSERT_EQ(kernels::for_scan(scan).has_high_bytes(part), high < size)
              << scan_name(scan) << ", " << size << " bytes at " << at << ", high at " << high;
        text[at + high] = kept;
      }
    }
  }
}

// The active kernels are the fastest this processor runs; a scan it cannot
// run gives the portable ones.
TEST(Kernels, TheActiveKernelsAreTheFastestSupported) {
  Scan fastest = Scan::portable;
  for (const Scan scan : {Scan::sse2, Scan::avx2})
    if (kernels::scan_supported(scan)) fastest = scan;
  EXPECT_EQ(kernels::active().scan, fastest);
  EXPECT_EQ(&kernels::active(), &kernels::for_scan(fastest));
  for (const Scan scan : {Scan::portable, Scan::sse2, Scan::avx2})
    EXPECT_EQ(kernels::for_scan(scan).scan, kernels::scan_supported(scan) ? scan : Scan::portable);
}

TEST(Kernels, ByteSumsMatchThePortableOne) {
  VECTOR_SCANS_OR_SKIP(scans);
  std::string alphabet;
  for (int byte = 0; byte < 256; ++byte) alphabet += static_cast<char>(byte);
  const Bytes any = random_bytes(alphabet, 2);
  const Bytes highest(alignments + 9000, 0xFF);  // the largest sums
  for (const Bytes* bytes : {&any, &highest}) {
    for (const std::size_t size : sizes()) {
      for (std::size_t at = 0; at < alignments; ++at) {
        const auto part = std::span(*bytes).subspan(at, size);
        const std::size_t expected = portable.byte_sum(part);
        for (const Scan scan : scans)
          ASSERT_EQ(kernels::for_scan(scan).byte_sum(part), expected)
              << scan_name(scan) << ", " << size << " bytes at " << at;
      }
    }
  }
}

// Runs of plain bytes that end at every place of a 32-byte step, on each
// kind of byte that ends them, or that reach the end.
TEST(Kernels, PlainAndAsciiRunsMatchThePortableOnes) {
  VECTOR_SCANS_OR_SKIP(scans);
  Bytes text = random_bytes("a ~\t\n\r0Z", 3);
  // Control codes, DEL and bytes above 0x7F end a plain run; only the
  // latter end an ASCII run.
  const std::uint8_t stoppers[] = {0x00, 0x0B, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
  for (std::size_t size = 0; size <= 3 * 32 + 1; ++size) {
    for (std::size_t at = 0; at < 32; ++at) {
      for (std::size_t stop = 0; stop <= size; ++stop) {
        for (const std::uint8_t stopper : stoppers) {
          const std::uint8_t kept = text[at + stop];
          if (stop < size) text[at + stop] = stopper;
          const auto part = std::span<const std::uint8_t>(text).subspan(at, size);
          Bytes expected_out(size);
          const std::size_t expected_plain = portable.copy_plain_run(part, expected_out.data());
          const std::size_t expected_ascii = portable.ascii_run(part);
          for (const Scan scan : scans) {
            const auto where = [&] {
              return ::testing::Message()
                     << scan_name(scan) << ", " << size << " bytes at " << at << ", stop at "
                     << stop << ", stopper " << static_cast<int>(stopper);
            };
            Bytes out(size);
            const std::size_t run = kernels::for_scan(scan).copy_plain_run(part, out.data());
            ASSERT_EQ(run, expected_plain) << where();
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(run),
                                   expected_out.begin()))
                << where();
            ASSERT_EQ(kernels::for_scan(scan).ascii_run(part), expected_ascii) << where();
          }
          text[at + stop] = kept;
          if (stop == size) break;  // no stopper: once is enough
        }
      }
    }
  }
}

// Calculator text dense in CRs, with CRs as marks and zeros both as text
// and as the mark after a CR.
TEST(Kernels, DecodeScansMatchThePortableOne) {
  VECTOR_SCANS_OR_SKIP(scans);
  const std::string_view alphabets[] = {"ab\r ", "ab\r \r\r", "abcdefgh\r ", "ab\r a\0"sv};
  std::uint32_t seed = 4;
  for (const std::string_view alphabet : alphabets) {
    Bytes text = random_bytes(alphabet, seed++);
    for (const std::size_t size : sizes()) {
      for (std::size_t at = 1; at <= alignments; ++at) {
        text[at - 1] = 'h';  // the byte before a scan is no CR of the text
        const Bytes original(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at + size));
        Bytes expected = original;
        const auto reference =
            portable.decode_text(expected.data() + at, expected.data() + at + size);
        for (const Scan scan : scans) {
          SCOPED_TRACE(::testing::Message()
                       << scan_name(scan) << ", " << size << " bytes at " << at);
          Bytes decoded = original;
          const auto scanned =
              kernels::for_scan(scan).decode_text(decoded.data() + at, decoded.data() + at + size);
          ASSERT_EQ(scanned.terminated, reference.terminated);
          ASSERT_EQ(scanned.text_end - decoded.data(), reference.text_end - expected.data());
          // Only the text is promised; what lies past a terminator is not.
          ASSERT_TRUE(std::equal(decoded.begin(),
                                 decoded.begin() + (scanned.text_end - decoded.data()),
                                 expected.begin()));
        }
      }
    }
  }
}

}  // namespace
