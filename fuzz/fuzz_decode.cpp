// The reader on any bytes: in one piece and in two blocks, with every scan,
// it gives what a byte-at-a-time reading of the file gives, and its text is
// well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "varfile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The reading one byte at a time: skip the header and the first mark, a CR
// becomes CR LF and the byte after it is dropped, a zero or the end stops,
// and a CR right before the zero ends the text.
Bytes read_byte_by_byte(const std::uint8_t* data, std::size_t size) {
  Bytes out;
  std::size_t at = varfile::header_size + 1;
  while (at < size && data[at] != 0) {
    if (data[at] == varfile::carriage_return) {
      out.push_back(0x0D);
      out.push_back(0x0A);
      at += 2;  // the mark of the next line, or the terminator
      if (at - 1 < size && data[at - 1] == 0) break;
    } else {
      out.push_back(data[at++]);
    }
  }
  return out;
}

// The text of the file read in two blocks, each decoded in place.
Bytes decode_in_two(kernels::Scan scan, const std::uint8_t* data, std::size_t size,
                    std::size_t split) {
  varfile::TextDecoder decoder(kernels::for_scan(scan));
  Bytes out;
  for (auto [from, to] : {std::pair{std::size_t{0}, split}, std::pair{split, size}}) {
    Bytes block(data + from, data + to);
    const auto text = decoder.decode(block);
    out.insert(out.end(), text.begin(), text.end());
  }
  const auto rest = decoder.finish();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// Every check on one file; split is where it is cut in two blocks.
void check_file(const std::uint8_t* data, std::size_t size, std::size_t split) {
  const Bytes expected = read_byte_by_byte(data, size);
  check(varfile::decode({data, size}) == expected);

  // Every scan, in two blocks.
  Bytes out;
  for (auto scan : {kernels::Scan::portable, kernels::Scan::sse2, kernels::Scan::avx2}) {
    if (!kernels::scan_supported(scan)) continue;
    out = decode_in_two(scan, data, size, split);
    check(out == expected);
  }

  // Nothing after the terminator, and every CR with its LF.
  bool text_has_lf = false;
  for (std::size_t i = varfile::header_size + 1; i < size && data[i] != 0; ++i)
    text_has_lf = text_has_lf || data[i] == 0x0A;
  for (std::size_t i = 0; i < out.size(); ++i) {
    check(out[i] != 0);
    if (out[i] == 0x0D) check(i + 1 < out.size() && out[i + 1] == 0x0A);
    // A lone LF can only be one the file's text held itself.
    if (out[i] == 0x0A && (i == 0 || out[i - 1] != 0x0D)) check(text_has_lf);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as a file, split at a place it chooses.
  const std::size_t split = size == 0 ? 0 : data[0] * 7919u % (size + 1);
  check_file(data, size, split);

  // The input as the text behind a header, its bytes mapped so that a
  // quarter are CRs and zeros are rare: long stretches for the vector scans
  // to meet CRs next to CRs and zeros at every place of a step.
  Bytes file(varfile::TextDecoder::skipped_size, 'h');
  for (std::size_t i = 0; i < size; ++i)
    file.push_back(data[i] < 64 ? 0x0D : data[i] == 255 ? 0x00 : data[i]);
  check_file(file.data(), file.size(), split + varfile::TextDecoder::skipped_size);
  return 0;
}
