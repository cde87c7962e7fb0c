/*
 * Converts PC text to calculator variable files and back, and compares the results with expected
 * bytes. Encoding results are taken apart by small helpers that cut out the text or read a header
 * field, and expect_consistent recomputes the sizes and the checksum from the finished bytes.
 * Decoding is checked on whole files and on the same files fed in blocks, where one TextDecoder
 * carries its state from block to block, must get them in file order and needs finish() after the
 * last. The portable scan gives the reference for the vector scans, and the round trip joins both
 * directions.
 */
#include "varfile.hpp"
#include "settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "example_file.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A std::string argument keeps its embedded zero bytes, because its length goes along into the
// view. A bare literal would be cut at its first zero, which is why cases with zeros build a
// std::string with an explicit size.
Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The defaults suit any text: position 1 is accepted even when the text is empty, and INVALID is
// encoded with the TI89 signature.
varfile::Header test_header(std::uint16_t position = 1, targets target = targets::INVALID) {
  return {target, "main", "TEST", default_description, position};
}

// The calculator text of an encoded file: from the first line mark to the
// byte before the terminating zero.
Bytes text_of(const Bytes& file) {
  return {file.begin() + varfile::text_offset, file.end() - varfile::trailer_size};
}

// The bytes of a header field.
std::string field(const Bytes& file, std::size_t offset, std::size_t size) {
  // Returns the full width of the field, padding included, so expected values must be padded to
  // the same size.
  return {file.begin() + static_cast<std::ptrdiff_t>(offset),
          file.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// High byte first, the order of the data size and the cursor position. The file size is stored the
// other way round and needs le32_at.
std::uint32_t be16_at(const Bytes& file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at] << 8 | file[at + 1]);
}

std::uint32_t le32_at(const Bytes& file, std::size_t at) {
  return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                    file[at + 3] << 24);
}

// The size fields and the checksum must agree with the bytes themselves.
void expect_consistent(const Bytes& file) {
  // The checks below index back from the end, so a file that is too short must stop here. The
  // assertion leaves this helper and not the calling test, which goes on after it.
  ASSERT_GE(file.size(), varfile::overhead);
  EXPECT_EQ(le32_at(file, varfile::file_size_offset), file.size());
  // The data size counts neither its own two bytes nor the two checksum bytes at the end, hence
  // the 4.
  EXPECT_EQ(be16_at(file, varfile::data_size_offset), file.size() - varfile::data_size_offset - 4);
  // The sum starts at the data size field itself, so a wrong size also changes the checksum, and
  // stops before the two checksum bytes. Starting from 0u adds in unsigned int, and the low 16
  // bits are what the file stores.
  const auto sum = std::accumulate(file.begin() + varfile::data_size_offset, file.end() - 2, 0u);
  // The checksum is stored low byte first, unlike the data size.
  EXPECT_EQ(file[file.size() - 2] | file[file.size() - 1] << 8, sum & 0xFFFF);
  // The last four bytes are the zero that ends the text, 0xE0, and the checksum.
  EXPECT_EQ(file[file.size() - 4], 0x00);
  EXPECT_EQ(file[file.size() - 3], 0xE0);
}

TEST(Encode, ThreeLineExampleIsByteExact) {
  const auto file = varfile::encode(bytes(testing_support::example::pc_text), test_header());
  ASSERT_EQ(file.error, varfile::EncodeError::none);
  EXPECT_EQ(file.bytes, bytes(testing_support::example::file));
  EXPECT_EQ(file.text_length, 7u);
}

TEST(Encode, SignatureAndHeaderFieldsFollowTheSettings) {
  struct Case {
    targets target;
    std::string_view signature;
  };
  // INVALID shares the signature of TI89, and V200 that of TI92P. Each signature fills its eight
  // bytes, so there is no padding to compare.
  for (const Case& c : {Case{targets::INVALID, "**TI89**"}, Case{targets::TI89, "**TI89**"},
                        Case{targets::TI92, "**TI92**"}, Case{targets::TI92P, "**TI92P*"},
                        Case{targets::V200, "**TI92P*"}}) {
    SCOPED_TRACE(c.signature);
    const varfile::Header header{c.target, "abcdefgh", "x", "short", 3};
    const auto file = varfile::encode(bytes("hello"), header).bytes;
    EXPECT_EQ(field(file, varfile::signature_offset, varfile::signature_size), c.signature);
    // A name of eight characters fills its field and leaves no room for a closing zero.
    EXPECT_EQ(field(file, varfile::folder_offset, varfile::name_field_size), "abcdefgh");
    // The description is padded with blanks, not zeros: 5 characters and 35 blanks make 40.
    EXPECT_EQ(field(file, varfile::description_offset, description_length),
              "short" + std::string(35, ' '));
    // Shorter names are padded with zeros. The size 8 is needed because the string would otherwise
    // end after the x.
    EXPECT_EQ(field(file, varfile::varname_offset, varfile::name_field_size),
              std::string("x\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(be16_at(file, varfile::cursor_offset), 3u);
    expect_consistent(file);
  }
}

TEST(Encode, TextsBecomeCalculatorLines) {
  struct Case {
    const char* why;
    std::string pc;
    Bytes calculator;  // from the first line mark on
  };
  const Case cases[] = {
      {"CR LF ends a line", "A\r\nB", {0x20, 'A', 0x0D, 0x20, 'B'}},
      {"LF alone is a blank: one long line", "A\nB\n", {0x20, 'A', 0x20, 'B', 0x20}},
      {"a lone CR gains the mark of the next line", "A\rB", {0x20, 'A', 0x0D, 0x20, 'B'}},
      {"a CR at the end gives an empty last line", "A\r", {0x20, 'A', 0x0D, 0x20}},
      {"CR CR LF: two line ends", "A\r\r\nB", {0x20, 'A', 0x0D, 0x20, 0x0D, 0x20, 'B'}},
      {"an empty first line", "\r\nA", {0x20, 0x0D, 0x20, 'A'}},
      {"a zero byte ends the text", std::string("AB\0C\r\n", 6), {0x20, 'A', 'B'}},
      {"a CR before a zero byte is at the end", std::string("A\r\0B", 4), {0x20, 'A', 0x0D, 0x20}},
      {"high bytes, tabs and control codes pass",
       "\x80\xFF\t\x01\x1B",
       {0x20, 0x80, 0xFF, 0x09, 0x01, 0x1B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto file = varfile::encode(bytes(c.pc), test_header());
    ASSERT_EQ(file.error, varfile::EncodeError::none);
    EXPECT_EQ(text_of(file.bytes), c.calculator);
    // text_length leaves out the first line mark but counts the marks added later: A, CR, B gives
    // 20 41 0D 20 42, five bytes, and a length of 4.
    EXPECT_EQ(file.text_length, c.calculator.size() - 1);
    // plan_text must arrive at the same length as encode, so a change to the line-end rules has to
    // reach both.
    EXPECT_EQ(varfile::plan_text(bytes(c.pc), 1).text_length, c.calculator.size() - 1);
    expect_consistent(file.bytes);
  }
}

// Around a low byte of 252 to 255 the carry of the data size reaches its
// high byte; the checksum must still be the sum of the bytes.
TEST(Encode, ChecksumIsTheByteSumAroundTheCarry) {
  // The x bytes are copied one for one, so the file grows by one byte per step and the data size
  // passes through the carry without a gap.
  for (std::size_t length = 248; length <= 260; ++length) {
    SCOPED_TRACE(length);
    const Bytes text(length, 'x');
    const auto file = varfile::encode(text, test_header());
    ASSERT_EQ(file.error, varfile::EncodeError::none);
    EXPECT_EQ(file.bytes.size(), length + varfile::overhead);
    expect_consistent(file.bytes);
  }
}

TEST(Encode, LengthLimitCountsCalculatorBytes) {
  struct Case {
    const char* why;
    Bytes pc;
    varfile::EncodeError error;
  };
  Bytes lone_crs_at_limit(1, 'A');  // 1 + 32754 CRs, each gaining a mark: 65509
  // The byte after the last CR is its added mark, so the B pushed below lands behind that mark and
  // makes 65510, one past the limit.
  lone_crs_at_limit.insert(lone_crs_at_limit.end(), 32754, 0x0D);
  Bytes lone_crs_past_limit = lone_crs_at_limit;
  lone_crs_past_limit.push_back('B');
  // The text itself is exactly at the limit; the zero and the 100 bytes after it must not be
  // counted.
  Bytes long_then_zero(65509, 'a');
  long_then_zero.push_back(0);
  long_then_zero.insert(long_then_zero.end(), 100, 'b');
  Bytes crlf_past_limit;
  // 32755 pairs make 65510 bytes. The LF gives way to the line mark, so a pair stays two bytes and
  // does not grow as a lone CR does.
  for (int i = 0; i < 65510 / 2; ++i) crlf_past_limit.insert(crlf_past_limit.end(), {0x0D, 0x0A});
  const Case cases[] = {
      {"65509 bytes pass", Bytes(65509, 'a'), varfile::EncodeError::none},
      {"65510 bytes are too long", Bytes(65510, 'a'), varfile::EncodeError::text_too_long},
      {"lone CRs up to the limit pass", lone_crs_at_limit, varfile::EncodeError::none},
      {"lone CRs that grow past the limit", lone_crs_past_limit,
       varfile::EncodeError::text_too_long},
      {"bytes after a zero do not count", long_then_zero, varfile::EncodeError::none},
      {"CR LF pairs count two bytes each", crlf_past_limit, varfile::EncodeError::text_too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto file = varfile::encode(c.pc, test_header());
    EXPECT_EQ(file.error, c.error);
    if (c.error == varfile::EncodeError::none) {
      EXPECT_EQ(file.text_length, 65509u);
      EXPECT_EQ(file.bytes.size(), 65509u + varfile::overhead);
      expect_consistent(file.bytes);
    } else {
      // A text that is too long yields no bytes at all, not a shortened file.
      EXPECT_TRUE(file.bytes.empty());
    }
  }
}

TEST(Encode, PositionMayNotPassTheText) {
  struct Case {
    std::string pc;
    std::uint16_t position;
    varfile::EncodeError error;
    // The expected text_length, which is reported even when the position is refused: "abc" with
    // position 4 gives the error and still 3.
    std::size_t length;
  };
  const Case cases[] = {
      // An empty text holds the cursor at 1, after its last character.
      {"", 1, varfile::EncodeError::none, 0},
      {"", 2, varfile::EncodeError::position_beyond_text, 0},
      {std::string("\0ab", 3), 1, varfile::EncodeError::none, 0},
      {"abc", 3, varfile::EncodeError::none, 3},
      {"abc", 4, varfile::EncodeError::position_beyond_text, 3},
      {"a\rb", 4, varfile::EncodeError::none, 4},  // the added mark counts
      {std::string("ab\0cdef", 7), 3, varfile::EncodeError::position_beyond_text, 2},
  };
  // Positions count from 1 and may reach the last calculator byte. In "a\rb" the bytes are a, CR,
  // mark, b, so position 4 is valid although the PC text has three.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pc);
    const auto file = varfile::encode(bytes(c.pc), test_header(c.position));
    EXPECT_EQ(file.error, c.error);
    EXPECT_EQ(file.text_length, c.length);
  }
}

// With -l a line feed that follows no carriage return ends a line too.
TEST(Encode, LoneLineFeedsEndLinesWhenAsked) {
  struct Case {
    const char* why;
    std::string pc;
    Bytes calculator;  // from the first line mark on
  };
  const Case cases[] = {
      {"LF lines", "A\nB\n", {0x20, 'A', 0x0D, 0x20, 'B', 0x0D, 0x20}},
      {"an LF first", "\nA", {0x20, 0x0D, 0x20, 'A'}},
      {"LF LF: an empty line", "A\n\nB", {0x20, 'A', 0x0D, 0x20, 0x0D, 0x20, 'B'}},
      {"CR LF stays one line end", "A\r\nB", {0x20, 'A', 0x0D, 0x20, 'B'}},
      {"mixed: CR LF, LF, lone CR, LF CR",
       "a\r\nb\nc\rd\n\re",
       {0x20, 'a', 0x0D, 0x20, 'b', 0x0D, 0x20, 'c', 0x0D, 0x20, 'd', 0x0D, 0x20, 0x0D, 0x20, 'e'}},
      {"text without line ends", "plain", {0x20, 'p', 'l', 'a', 'i', 'n'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Here an LF is written as CR and mark and grows by one byte, while the LF of a CR LF pair
    // adds nothing. LF CR is two line ends, since the CR comes too late to join the LF.
    const auto file = varfile::encode(bytes(c.pc), test_header(), varfile::LoneLineFeed::ends_line);
    ASSERT_EQ(file.error, varfile::EncodeError::none);
    EXPECT_EQ(text_of(file.bytes), c.calculator);
    EXPECT_EQ(file.text_length, c.calculator.size() - 1);
    EXPECT_EQ(varfile::plan_text(bytes(c.pc), 1, varfile::LoneLineFeed::ends_line).text_length,
              c.calculator.size() - 1);
    expect_consistent(file.bytes);
  }
  // The added marks count against the limit.
  Bytes lines(65509 / 2 * 2, 'a');
  // Half of the 65508 bytes become LFs. As blanks they leave the length within the limit; as line
  // ends they add 32754 marks, which makes 98262 and is refused.
  for (std::size_t i = 1; i < lines.size(); i += 2) lines[i] = '\n';
  EXPECT_EQ(varfile::encode(lines, test_header()).error, varfile::EncodeError::none);
  EXPECT_EQ(varfile::encode(lines, test_header(), varfile::LoneLineFeed::ends_line).error,
            varfile::EncodeError::text_too_long);
}

TEST(Decode, CarriageReturnsDropForLfLineEnds) {
  struct Case {
    std::string crlf;
    std::string lf;
  };
  const Case cases[] = {
      {"", ""},
      {"no line end", "no line end"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"\r\n\r\n", "\n\n"},
      {"\r", ""},  // a block may end between the CR and its LF
      {"\nx\r\ny\n", "\nx\ny\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crlf);
    Bytes text = bytes(c.crlf);
    // The kept bytes are moved to the front of the same buffer and their number is returned; what
    // lies behind is leftover, so the caller must cut the buffer to that length.
    text.resize(varfile::drop_carriage_returns(text));
    EXPECT_EQ(text, bytes(c.lf));
  }
}

TEST(Decode, FilesGiveBackTheirPcText) {
  // Not interpreted; includes the first line mark.
  const Bytes header(varfile::text_offset + 1, 0x55);
  struct Case {
    const char* why;
    Bytes text;  // what follows the first line mark
    std::string pc;
  };
  // The byte after a CR is taken as its mark whatever it is, except zero, which ends the text. So
  // CR CR CR 20 reads as two pairs, CR CR and CR 20, and gives two line ends, not three.
  const Case cases[] = {
      {"lines", {'A', 'B', 0x0D, 0x20, 'C', 0x0D, 0x20, 0x00, 0xE0, 0x2D, 0x02}, "AB\r\nC\r\n"},
      {"an empty first line", {0x0D, 0x20, 'A', 0x00}, "\r\nA"},
      {"marks of every kind are dropped",
       {'a', 0x0D, 0x0C, 'b', 0x0D, 'C', 'c', 0x0D, 'P', 'd', 0x00},
       "a\r\nb\r\nc\r\nd"},
      {"high bytes pass", {0x80, 0xFF, 0x0A, 0x00}, "\x80\xFF\n"},
      {"a CR before the terminator ends the text", {'a', 0x0D, 0x00, 0xE0, 0x41, 0x42}, "a\r\n"},
      {"no terminator: the end of the file ends it", {'a', 0x0D, 0x20, 'b'}, "a\r\nb"},
      {"a CR at the end of the file", {'a', 0x0D}, "a\r\n"},
      {"a CR whose mark is a CR", {'a', 0x0D, 0x0D, 'b', 0x0D, 0x20, 0x00}, "a\r\nb\r\n"},
      {"CR CR CR", {0x0D, 0x0D, 0x0D, 0x20, 'x', 0x00}, "\r\n\r\nx"},
      {"nothing after the terminator", {'a', 0x00, 'b', 0x0D, 0x20, 'c'}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Bytes file = concat({header, c.text});
    EXPECT_EQ(varfile::decode(file), bytes(c.pc));
    // The same, fed in blocks of every size.
    for (std::size_t block = 1; block <= file.size(); ++block) {
      varfile::TextDecoder decoder;
      Bytes out;
      for (std::size_t at = 0; at < file.size(); at += block) {
        // The block is a copy because the decoder works in place and changes its input. The
        // decoded text is copied out before the block goes away.
        Bytes part(file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(std::min(at + block, file.size())));
        const auto text = decoder.decode(part);
        out.insert(out.end(), text.begin(), text.end());
      }
      // Output may still be owed when the input ends, as with a CR in the last byte, so the
      // comparison has to wait until this is appended.
      const auto rest = decoder.finish();
      out.insert(out.end(), rest.begin(), rest.end());
      ASSERT_EQ(out, bytes(c.pc)) << "block " << block;
    }
  }
}

TEST(Decode, ShortFilesGiveNothing) {
  // The header and the first line mark take 91 bytes, so a file of that size or less holds no
  // text; byte 92 is the first one decoded.
  for (std::size_t size : {0u, 1u, 90u, 91u})
    EXPECT_TRUE(varfile::decode(Bytes(size, 'x')).empty());
  EXPECT_EQ(varfile::decode(Bytes(92, 'x')), Bytes{'x'});
}

// Random variable files for the vector scans: long stretches without a
// terminator, CRs dense enough to meet every place of a 16-, 32- and 64-byte
// step, CRs as marks, and zeros as text or as the mark after a CR.
std::vector<Bytes> random_files() {
  // A fixed seed gives the same files on each run, so a failure can be repeated. Plain remainders
  // are used because the results of the standard distributions differ between libraries.
  std::mt19937 random(20261223);
  const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<Bytes> files;
  for (int n = 0; n < 400; ++n) {
    Bytes file(varfile::TextDecoder::skipped_size);
    // The skipped part may hold zeros and CRs, which must not end the text or start a line.
    for (auto& b : file) b = static_cast<std::uint8_t>(below(256));
    const std::size_t length = below(700);
    const std::size_t cr_per_64 = 1 + below(24);
    // Even-numbered files get no zeros, so their scan runs to the end of the file; the others get
    // up to 7 in 1024 bytes on average.
    const std::size_t zero_per_1024 = n % 2 == 0 ? 0 : below(8);
    for (std::size_t i = 0; i < length; ++i) {
      // Drawn from 1 to 255, so that a zero can come only from the step below. That step runs last
      // and may replace a CR.
      auto b = static_cast<std::uint8_t>(1 + below(255));
      if (below(64) < cr_per_64) b = 0x0D;
      if (below(1024) < zero_per_1024) b = 0x00;
      file.push_back(b);
    }
    files.push_back(file);
  }
  return files;
}

// The PC text of a file read in blocks cut at the given places, each
// decoded in place.
Bytes decode_in_blocks(kernels::Scan scan, const Bytes& file, std::vector<std::size_t> cuts) {
  // The end of the file is added as the last cut, so an empty list means one block with the whole
  // file. The cuts must be in ascending order; equal ones give an empty block, which the decoder
  // has to accept.
  cuts.push_back(file.size());
  varfile::TextDecoder decoder(kernels::for_scan(scan));
  Bytes out;
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    Bytes block(file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto text = decoder.decode(block);
    out.insert(out.end(), text.begin(), text.end());
    at = cut;
  }
  const auto rest = decoder.finish();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(Decode, EveryScanGivesThePortableBytes) {
  std::vector<kernels::Scan> scans;
  // Scans this processor lacks are left out. Without any of them the test still compares the
  // portable scan on cut files with itself on whole ones.
  for (auto scan : {kernels::Scan::sse2, kernels::Scan::avx2})
    if (kernels::scan_supported(scan)) scans.push_back(scan);
  std::mt19937 random(7);
  for (const Bytes& file : random_files()) {
    const Bytes expected = decode_in_blocks(kernels::Scan::portable, file, {});
    std::vector<std::size_t> cuts;
    // Up to three cuts, anywhere from 0 to the file size inclusive, so that empty blocks at either
    // end occur too.
    for (auto n = random() % 4; n > 0; --n)
      cuts.push_back(static_cast<std::size_t>(random() % (file.size() + 1)));
    // Needed because decode_in_blocks takes each cut as the end of one block and the start of the
    // next; an unsorted list would give reversed ranges.
    std::sort(cuts.begin(), cuts.end());
    for (auto scan : scans) {
      SCOPED_TRACE(::testing::Message()
                   << "scan " << static_cast<int>(scan) << ", file of " << file.size() << " bytes");
      ASSERT_EQ(decode_in_blocks(scan, file, {}), expected);
      ASSERT_EQ(decode_in_blocks(scan, file, cuts), expected);
    }
    ASSERT_EQ(decode_in_blocks(kernels::Scan::portable, file, cuts), expected);
  }
}

TEST(RoundTrip, PcTextComesBackWithCrLfLines) {
  struct Case {
    const char* why;
    Bytes pc;
    Bytes back;
  };
  Bytes largest;
  for (int i = 0; i < 65509 / 7; ++i)
    for (char c : std::string("line\r\n")) largest.push_back(static_cast<std::uint8_t>(c));
  // The loop adds 9358 lines of 6 bytes, 56148 in all; the z bytes fill the rest up to the limit
  // of 65509. With CR LF line ends alone nothing grows, so the text fits exactly and comes back
  // unchanged.
  largest.resize(65509, 'z');
  const Case cases[] = {
      {"CR LF lines", bytes("one\r\ntwo\r\n"), bytes("one\r\ntwo\r\n")},
      {"LF alone turns into a blank", bytes("one\ntwo\n"), bytes("one two ")},
      {"lone CR becomes CR LF", bytes("a\rb\r"), bytes("a\r\nb\r\n")},
      {"CR CR LF", bytes("a\r\r\nb"), bytes("a\r\n\r\nb")},
      {"an empty line", bytes("a\r\n\r\nb"), bytes("a\r\n\r\nb")},
      {"the largest text", largest, largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto file = varfile::encode(c.pc, test_header());
    ASSERT_EQ(file.error, varfile::EncodeError::none);
    // Only CR LF text returns as it was: a lone LF was stored as a blank and cannot be told from
    // one, and a lone CR comes back as a pair.
    EXPECT_EQ(varfile::decode(file.bytes), c.back);
  }
}

}  // namespace
