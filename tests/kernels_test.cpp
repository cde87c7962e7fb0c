// Every vector kernel against its portable twin: on inputs long enough to
// reach the vector loops, starting at every place of a 64-byte step.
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

constexpr std::size_t alignments = 64;  // the widest step of a vector kernel

// Sizes that end inside, at and past every step: all up to three decode
// steps, then some that cross the points where a count's lanes are summed
// (every 255 steps of 16 bytes).
std::vector<std::size_t> sizes() {
  std::vector<std::size_t> all;
  for (std::size_t size = 0; size <= 3 * 64 + 1; ++size) all.push_back(size);
  for (const std::size_t size :
       {255u * 16, 255u * 16 + 1, 255u * 16 + 17, 2u * 255 * 16 + 5, 9000u})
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

#define VECTOR_SCANS_OR_SKIP(scans)                                        \
  const std::vector<Scan> scans = vector_scans();                          \
  if ((scans).empty()) GTEST_SKIP() << "this build has no vector kernels"; \
  static_assert(true)

TEST(Kernels, LineEndCountsMatchThePortableOne) {
  VECTOR_SCANS_OR_SKIP(scans);
  // Mostly line ends, so that each kind meets every lane; and a text of
  // nothing but lone CRs, where every lane counts as fast as it can.
  const Bytes mixed = random_bytes("\r\n\r\nab\r", 1);
  const Bytes crs(alignments + 9000, '\r');
  for (const Bytes* text : {&mixed, &crs}) {
    for (const std::size_t size : sizes()) {
      for (std::size_t at = 0; at < alignments; ++at) {
        const auto part = std::span(*text).subspan(at, size);
        for (const bool lone_lf : {false, true}) {
          const std::size_t expected = kernels::count_added_marks(Scan::portable, part, lone_lf);
          for (const Scan scan : scans)
            ASSERT_EQ(kernels::count_added_marks(scan, part, lone_lf), expected)
                << "scan " << static_cast<int>(scan) << ", " << size << " bytes at " << at
                << (lone_lf ? ", lone LF ends a line" : "");
        }
      }
    }
  }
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
        const std::size_t expected = kernels::byte_sum(Scan::portable, part);
        for (const Scan scan : scans)
          ASSERT_EQ(kernels::byte_sum(scan, part), expected)
              << "scan " << static_cast<int>(scan) << ", " << size << " bytes at " << at;
      }
    }
  }
}

// Runs of plain bytes that end at every place of a 16-byte step, on each
// kind of byte that ends them, or that reach the end.
TEST(Kernels, PlainAndAsciiRunsMatchThePortableOnes) {
  VECTOR_SCANS_OR_SKIP(scans);
  Bytes text = random_bytes("a ~\t\n\r0Z", 3);
  // Control codes, DEL and bytes above 0x7F end a plain run; only the
  // latter end an ASCII run.
  const std::uint8_t stoppers[] = {0x00, 0x0B, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
  for (std::size_t size = 0; size <= 5 * 16 + 1; ++size) {
    for (std::size_t at = 0; at < 16; ++at) {
      for (std::size_t stop = 0; stop <= size; ++stop) {
        for (const std::uint8_t stopper : stoppers) {
          const std::uint8_t kept = text[at + stop];
          if (stop < size) text[at + stop] = stopper;
          const auto part = std::span<const std::uint8_t>(text).subspan(at, size);
          Bytes expected_out(size);
          const std::size_t expected_plain =
              kernels::copy_plain_run(Scan::portable, part, expected_out.data());
          const std::size_t expected_ascii = kernels::ascii_run(Scan::portable, part);
          for (const Scan scan : scans) {
            const auto where = [&] {
              return ::testing::Message()
                     << "scan " << static_cast<int>(scan) << ", " << size << " bytes at " << at
                     << ", stop at " << stop << ", stopper " << static_cast<int>(stopper);
            };
            Bytes out(size);
            const std::size_t run = kernels::copy_plain_run(scan, part, out.data());
            ASSERT_EQ(run, expected_plain) << where();
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(run),
                                   expected_out.begin()))
                << where();
            ASSERT_EQ(kernels::ascii_run(scan, part), expected_ascii) << where();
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
        const auto portable =
            kernels::decode_text(Scan::portable, expected.data() + at, expected.data() + at + size);
        for (const Scan scan : scans) {
          SCOPED_TRACE(::testing::Message()
                       << "scan " << static_cast<int>(scan) << ", " << size << " bytes at " << at);
          Bytes decoded = original;
          const auto scanned =
              kernels::decode_text(scan, decoded.data() + at, decoded.data() + at + size);
          ASSERT_EQ(scanned.terminated, portable.terminated);
          ASSERT_EQ(scanned.text_end - decoded.data(), portable.text_end - expected.data());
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
