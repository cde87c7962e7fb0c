// UTF-8 texts on their way to the calculator and back: any bytes convert
// or are refused with a place inside the text, never a crash, with or
// without -t; a text made of characters the calculator has comes back
// unchanged through a file; the vector kernels find the runs of their
// portable twins. The same bytes read as UTF-16 and Windows-1252 convert
// as their UTF-8 twins do. One character read is the one written, and
// what is none is a maximal subpart that no character starts with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "charset.hpp"
#include "encodings.hpp"
#include "kernels.hpp"
#include "utf8.hpp"
#include "varfile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool condition) {
  if (!condition) std::abort();
}

// Any bytes: a conversion, or a problem at a line and column of the text.
void any_bytes(std::span<const std::uint8_t> in) {
  Bytes out(in.size());
  const auto converted = charset::from_utf8(in, out);
  check(converted.written <= in.size());
  if (!converted.problems.empty()) {
    for (const charset::Problem& problem : converted.problems.listed) {
      check(problem.line >= 1 && problem.column >= 1);
      check(problem.line <= in.size() + 1 && problem.column <= in.size() + 1);
    }
    return;
  }
  // What converted comes back the same through UTF-8.
  out.resize(converted.written);
  Bytes utf8(out.size() * charset::max_utf8_per_byte);
  utf8.resize(charset::to_utf8(out, utf8.data()));
  Bytes again(utf8.size());
  const auto reconverted = charset::from_utf8(utf8, again);
  check(reconverted.problems.empty());
  again.resize(reconverted.written);
  check(again == out);
}

// Any bytes with -t: only bytes that are not UTF-8 are problems, the text
// takes at most twice its bytes, and what it becomes is calculator text that
// comes back the same through UTF-8.
void nearest(std::span<const std::uint8_t> in) {
  Bytes out(2 * in.size());
  const auto converted = charset::from_utf8(in, out, charset::Lacking::nearest);
  check(converted.written <= out.size() && converted.read <= in.size());
  for (const charset::Problem& problem : converted.problems.listed)
    check(problem.kind == charset::Problem::Cause::not_utf8);
  check(converted.problems.count == converted.problems.not_utf8);
  if (!converted.problems.empty()) return;
  check(converted.replaced == 0 || converted.first_replaced.line >= 1);
  out.resize(converted.written);
  Bytes utf8(out.size() * charset::max_utf8_per_byte);
  utf8.resize(charset::to_utf8(out, utf8.data()));
  Bytes again(utf8.size());
  const auto reconverted = charset::from_utf8(utf8, again);
  check(reconverted.problems.empty() && reconverted.replaced == 0);
  again.resize(reconverted.written);
  check(again == out);
}

// Any bytes as UTF-16 (either byte order) and Windows-1252: what their
// UTF-8 twin gives, problems of the encoding where the twin has bytes that
// are not UTF-8, at the same places.
void other_encodings(std::span<const std::uint8_t> in) {
  for (const auto encoding : {encodings::PcEncoding::utf16le, encodings::PcEncoding::utf16be,
                              encodings::PcEncoding::windows1252}) {
    const Bytes twin = encodings::utf8_twin(in, encoding);
    check(twin.size() <= 3 * in.size() + 1);
    // A read cut short loses at most the one character the cut fell in.
    const std::size_t whole = encodings::whole_characters(in, encoding).size();
    check(whole <= in.size() && whole + 4 >= in.size());
    for (const auto lacking : {charset::Lacking::refuse, charset::Lacking::nearest}) {
      Bytes out(4 * in.size() + 1);
      Bytes expected(out.size());
      const auto converted = charset::from_text(in, encoding, out, lacking);
      const auto mark = encodings::starting_mark(in);
      if (encoding == encodings::PcEncoding::windows1252 && mark) {
        check(converted.problems.count == 1 &&
              converted.problems.listed[0].kind == charset::Problem::Cause::foreign_mark);
        continue;
      }
      // A mark before the twin is dropped, so that a character U+FEFF at
      // its start stays one, as it does in the text.
      Bytes marked = {0xEF, 0xBB, 0xBF};
      marked.insert(marked.end(), twin.begin(), twin.end());
      const auto through = charset::from_utf8(marked, expected, lacking);
      check(converted.written == through.written &&
            std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(converted.written),
                       expected.begin()));
      check(converted.problems.count == through.problems.count && converted.problems.not_utf8 == 0);
      for (std::size_t i = 0; i < converted.problems.listed.size(); ++i) {
        const charset::Problem& ours = converted.problems.listed[i];
        const charset::Problem& theirs = through.problems.listed[i];
        check(ours.line == theirs.line && ours.column == theirs.column);
        check((theirs.kind == charset::Problem::Cause::not_utf8) ==
              (ours.kind == charset::Problem::Cause::not_utf16 ||
               ours.kind == charset::Problem::Cause::not_windows1252));
      }
    }
  }
}

// Calculator characters written as UTF-8 with CR LF lines: through a file
// and back, byte for byte.
void calculator_text(std::span<const std::uint8_t> in) {
  Bytes calculator;
  std::string pc;
  for (std::uint8_t byte : in) {
    if (byte == 0 || byte == 0x0A) byte = 'a';  // the terminator, and LF, which -ic makes a blank
    if (byte == 0x0D) {
      pc += "\r\n";
      calculator.insert(calculator.end(), {0x0D, 0x0A});
    } else {
      pc += charset::utf8_of(byte);
      calculator.push_back(byte);
    }
  }
  const std::span<const std::uint8_t> utf8(reinterpret_cast<const std::uint8_t*>(pc.data()),
                                           pc.size());
  Bytes text(utf8.size());
  const auto converted = charset::from_utf8(utf8, text);
  check(converted.problems.empty());
  text.resize(converted.written);
  check(text == calculator);
  const varfile::Header header{targets::TI89, "main", "t", "", 0};
  const auto file = varfile::encode(text, header);
  if (file.error != varfile::EncodeError::none) {
    check(file.error == varfile::EncodeError::text_too_long && text.size() > varfile::max_text);
    return;
  }
  const Bytes back = varfile::decode(file.bytes);
  Bytes back_utf8(back.size() * charset::max_utf8_per_byte);
  back_utf8.resize(charset::to_utf8(back, back_utf8.data()));
  check(std::string(back_utf8.begin(), back_utf8.end()) == pc);
}

// The runs the conversions copy or skip: every scan finds the portable
// run, from every place of the input.
void runs(std::span<const std::uint8_t> in) {
  Bytes expected(in.size());
  Bytes out(in.size());
  for (std::size_t at = 0; at < in.size() && at < 64; ++at) {
    const auto part = in.subspan(at);
    const kernels::Table& portable = kernels::for_scan(kernels::Scan::portable);
    const std::size_t plain = portable.copy_plain_run(part, expected.data());
    const std::size_t ascii = portable.ascii_run(part);
    const bool high = portable.has_high_bytes(part);
    for (const auto scan : {kernels::Scan::sse2, kernels::Scan::avx2}) {
      if (!kernels::scan_supported(scan)) continue;
      const kernels::Table& vector = kernels::for_scan(scan);
      check(vector.copy_plain_run(part, out.data()) == plain);
      check(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(plain),
                       expected.begin()));
      check(vector.ascii_run(part) == ascii);
      check(vector.has_high_bytes(part) == high);
    }
  }
}

}  // namespace

// Each step of a walk over any bytes: a character is its own UTF-8, in as
// many bytes as it took; what is none is a proper start of no character
// longer than it, or a byte no character starts with.
void one_at_a_time(std::span<const std::uint8_t> in) {
  for (std::size_t at = 0; at < in.size();) {
    const utf8::Decoded decoded = utf8::decode_one(in.subspan(at));
    check(decoded.length >= 1 && decoded.length <= utf8::max_length &&
          at + decoded.length <= in.size());
    const std::span<const std::uint8_t> taken = in.subspan(at, decoded.length);
    if (decoded.kind == utf8::Decoded::Outcome::character) {
      const utf8::Encoded encoded = utf8::encode(decoded.character);
      check(encoded.size == decoded.length &&
            std::equal(taken.begin(), taken.end(),
                       reinterpret_cast<const std::uint8_t*>(encoded.bytes.data())));
    } else {
      for (std::size_t k = 1; k < decoded.length; ++k) check(utf8::is_continuation(taken[k]));
      check(decoded.kind == utf8::Decoded::Outcome::incomplete ||
            at + decoded.length == in.size() ||
            utf8::decode_one(in.subspan(at, decoded.length + 1)).kind !=
                utf8::Decoded::Outcome::incomplete);
      check(decoded.kind != utf8::Decoded::Outcome::incomplete || at + decoded.length == in.size());
    }
    at += decoded.length;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  any_bytes(in);
  runs(in);
  nearest(in);
  other_encodings(in);
  calculator_text(in);
  one_at_a_time(in);
  return 0;
}
