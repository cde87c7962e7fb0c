// Black-box tests of paths through the conversions that only some texts
// take: line marks that grow the text, streams longer than the first read,
// line ends beyond the first block of sixteen bytes, UTF-8 that breaks in a
// sequence's later bytes, and UTF-8 keys typed in pieces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixtures.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using namespace testing_support::cli;

// The calculator file of an ASCII text, built byte by byte as the file's
// layout describes it, independently of the program: the reference it is
// held to. Every line end (CR LF, a lone CR, and a lone LF when
// lf_ends_line) becomes CR and a blank mark; without it a lone LF is a blank.
std::string reference_file(std::string_view text, bool lf_ends_line, std::string_view varname) {
  std::string calc = " ";  // the first line's mark
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    if (text[i] == '\r') {
      calc += "\r ";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      calc += lf_ends_line ? "\r " : " ";
    } else {
      calc += text[i];
    }
  }
  const std::size_t t = calc.size() - 1;  // text bytes after the first mark
  const auto le16 = [](std::size_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  };
  const auto be16 = [](std::size_t v) {
    return std::string{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
  };
  const auto padded8 = [](std::string_view name) {
    std::string field(name);
    field.resize(8, '\0');
    return field;
  };
  std::string file = "**TI89**";                       // signature
  file += std::string("\x01\x00", 2);                  // 01 00
  file += padded8("main");                             // folder
  file += "Converted using Mirvex v1.5             ";  // description
  file += std::string("\x01\x00\x52\x00\x00\x00", 6);  // one variable, at 82
  file += padded8(varname);                            // variable name
  file += std::string("\x0B\x00\x00\x00", 4);          // a text variable
  file += le16(t + 95) + std::string("\x00\x00", 2);   // the file's size
  file += std::string("\xA5\x5A\x00\x00\x00\x00", 6);  // A5 5A, 00 00 00 00
  const std::string data = be16(t + 5) + be16(1) + calc + std::string("\x00\xE0", 2);
  file += data;  // data size, cursor position 1, the text, its end and E0
  std::uint32_t sum = 0;
  for (const char c : data) sum += static_cast<unsigned char>(c);
  file += le16(sum & 0xFFFF);  // checksum
  return file;
}

// Lone CRs, and LF lines under -l, each gain a mark: the text grows by one
// byte for each, far beyond the room a file has around its text.
TEST(LineMarks, ThatGrowTheText) {
  struct Case {
    const char* why;
    std::string text;
    bool lf;
  };
  std::string lone_crs;
  for (int i = 0; i < 150; ++i) lone_crs += "ab\r";
  std::string lf_lines;
  for (int i = 0; i < 400; ++i) lf_lines += "line " + std::to_string(i) + "\n";
  std::string mixed;
  for (int i = 0; i < 120; ++i) mixed += "x\r\ny\rz\n";
  const Case cases[] = {
      {"150 lone CRs", lone_crs, false},
      {"400 lines ending in LF, under -l", lf_lines, true},
      {"lone CRs and CR LF under -l", mixed, true},
      {"lone CRs and CR LF without -l", mixed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", c.text);
    std::vector<std::string> args{"-ic", "notes.txt"};
    if (c.lf) args.emplace_back("-l");
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("notes.89t"), reference_file(c.text, c.lf, "notes"));
  }
}

// -l on a text whose CR LF pairs lie beyond the first sixteen bytes, where
// line ends are counted sixteen bytes a step: each pair is one line end.
TEST(LineMarks, CrLfBeyondTheFirstSixteenBytesUnderL) {
  const std::string texts[] = {
      "0123456789abcdefghij\r\nsecond line, longer than sixteen\r\nthird\r\n",
      std::string(31, 'a') + "\r\n" + std::string(15, 'b') + "\r\n\r\n" + std::string(40, 'c'),
      std::string(200, 'd') + "\r\n" + std::string(17, 'e') + "\n" + std::string(16, 'f') + "\r",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    TempDir dir;
    dir.write("notes.txt", text);
    EXPECT_EQ(run_mirvex({"-ic", "notes.txt", "-l"}, "", dir.path()).status, 0);
    EXPECT_EQ(dir.read("notes.89t"), reference_file(text, true, "notes"));
  }
}

// A text longer than the first read from a pipe or a FIFO gives the same
// file as from a regular file, in both directions.
TEST(Streams, LongerThanTheFirstReadAreReadWhole) {
  if (testing_support::testing_windows()) GTEST_SKIP() << "POSIX pipes by name";
  std::string text;
  for (int i = 0; text.size() < 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
  TempDir dir;
  dir.write("notes.txt", text);
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  const std::string from_file = dir.read("notes.89t");
  ASSERT_EQ(from_file, reference_file(text, false, "notes"));

  // Standard input, a pipe.
  const Outcome piped =
      run_mirvex({"-ic", "/dev/stdin", "-v", "notes", "-o", "piped.89t"}, text, dir.path());
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(dir.read("piped.89t"), from_file);

  // A FIFO, written in pieces while the program reads it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::thread writer([&dir, &text] {
    const int fd = open((dir / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    for (std::size_t at = 0; fd >= 0 && at < text.size(); at += 5000) {
      const std::string_view piece = std::string_view(text).substr(at, 5000);
      if (write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    }
    if (fd >= 0) close(fd);
  });
  const Outcome fifo = run_mirvex({"-ic", "fifo", "-v", "notes", "-o", "fifo.89t"}, "", dir.path());
  writer.join();
  EXPECT_EQ(fifo.status, 0);
  EXPECT_EQ(dir.read("fifo.89t"), from_file);

  // And back: the variable file through a pipe gives the text it holds.
  const Outcome back = run_mirvex({"-ip", "/dev/stdin", "-o", "back.txt"}, from_file, dir.path());
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read("back.txt"), text);
}

// Bytes that break a sequence in its third or fourth byte are not UTF-8,
// wherever the sequence stands: at the start, or after a run of ASCII
// long enough to be copied sixteen bytes a step.
TEST(Utf8, BrokenInTheThirdOrFourthByte) {
  struct Case {
    const char* why;
    std::string text;
    std::string message;
  };
  const std::string run20(20, 'a');
  const Case cases[] = {
      {"a three-byte sequence, third byte ASCII",
       "\xE2\x82"
       "A",
       "line 1, column 1"},
      {"a four-byte sequence, third byte ASCII",
       "\xF0\x9F"
       "A",
       "line 1, column 1"},
      {"a four-byte sequence, fourth byte ASCII",
       "\xF0\x9F\x98"
       "A",
       "line 1, column 1"},
      {"a three-byte sequence, third byte a lead byte", "\xE2\x82\xC3\xA9", "line 1, column 1"},
      // The lead byte begins e acute, which converts: the text has one problem.
      {"a four-byte sequence, fourth byte a lead byte", "\xF0\x9F\x98\xC3\xA9", "line 1, column 1"},
      {"after twenty ASCII bytes, third byte",
       run20 + "\xE2\x82"
               "A",
       "line 1, column 21"},
      {"after twenty ASCII bytes, fourth byte",
       run20 + "\xF0\x9F\x98"
               "A",
       "line 1, column 21"},
      {"on the second line, fourth byte", "ok\r\n" + run20 + "\xF0\x9F\x98\x20",
       "line 2, column 21"},
      {"cut at the end of the text, third byte missing", run20 + "\xE2\x82", "line 1, column 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", c.text);
    const auto before = dir.entries();
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-u"}, "", dir.path());
    EXPECT_EQ(run.out, banner + "Converting from notes.txt to notes.89t\n  Files opened\n" +
                           "  text is not UTF-8 at " + c.message + "\n");
    EXPECT_EQ(run.status, 13);
    EXPECT_EQ(dir.entries(), before);
  }
}

// -ic -u FILE, with the option before the file: the derived name and the
// -v name are converted to the calculator's bytes.
TEST(Utf8, OptionBeforeTheFileConvertsTheNames) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "Windows hands a program its arguments in the ANSI code page, not UTF-8";
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string varname;  // the header's field, 8 bytes
  };
  const Case cases[] = {
      {{"-ic", "-u", "caf\xC3\xA9.txt"}, "caf\xC3\xA9.89t", std::string("caf\xE9\0\0\0\0", 8)},
      {{"-ic", "-u", "caf\xC3\xA9.txt", "-v", "n\xC3\xA9"},
       "n\xC3\xA9.89t",
       std::string("n\xE9\0\0\0\0\0\0", 8)},
      {{"-v", "\xCF\x80x\xCC\x85", "-ic", "-u", "-l", "caf\xC3\xA9.txt"},
       "\xCF\x80x\xCC\x85.89t",
       std::string("\x8C\x9A\0\0\0\0\0\0", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TempDir dir;
    dir.write("caf\xC3\xA9.txt", "text");
    const Outcome run = run_mirvex(c.args, "", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read(c.output).substr(varfile::varname_offset, 8), c.varname);
  }
}

// Under -u names are cut at characters as the calculator counts them, x-bar
// one of them: -ip's output is named after 8, the "Converting from" line
// shows 13, and a bad byte after the eighth does not spoil a derived name.
TEST(Utf8, NamesAreCutAtCalculatorCharacters) {
  if (testing_support::testing_windows())
    GTEST_SKIP() << "Windows hands a program its arguments in the ANSI code page, not UTF-8";
  std::string bars;  // fifteen x-bars, three bytes each
  for (int i = 0; i < 15; ++i) bars += "x\xCC\x85";
  TempDir dir;
  dir.write("notes.txt", notes);
  ASSERT_EQ(run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status, 0);
  dir.write(bars + ".89t", dir.read("notes.89t"));
  const Outcome back = run_mirvex({"-ip", bars + ".89t", "-u"}, "", dir.path());
  EXPECT_EQ(back.out, banner + "Converting from " + bars.substr(0, 13 * 3) + " to " +
                          bars.substr(0, 8 * 3) + ".txt\n" + to_pc_progress);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(dir.read(bars.substr(0, 8 * 3) + ".txt"), notes);

  dir.write("abcdefgh\xFFz.txt", notes);
  const Outcome there = run_mirvex({"-ic", "abcdefgh\xFFz.txt", "-u"}, "", dir.path());
  EXPECT_EQ(there.status, 0);
  EXPECT_EQ(dir.read("abcdefgh.89t").substr(varfile::varname_offset, 8), "abcdefgh");
}

// Under -d -u, a key that begins a UTF-8 character but does not finish it
// is dropped, and the ASCII key after it is still typed.
TEST(Utf8, IncompleteKeyThenAnAsciiKey) {
  struct Case {
    const char* why;
    std::string keys;
    std::string description;
  };
  const Case cases[] = {
      {"a two-byte lead, then A",
       "\xC3"
       "A\n",
       "A"},
      {"a three-byte lead and one more, then B",
       "\xE2\x82"
       "Bc\n",
       "Bc"},
      {"a four-byte lead and two more, then C, then e-acute",
       "\xF0\x9F\x98"
       "C\xC3\xA9\n",
       "C\xE9"},
      {"a lead byte just before Enter", "x\xC3\n", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", notes);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "-d", "-u"}, c.keys, dir.path());
    EXPECT_EQ(run.status, 0);
    std::string expected = c.description;
    expected.resize(40, ' ');
    EXPECT_EQ(dir.read("notes.89t").substr(varfile::description_offset, 40), expected);
  }
}

}  // namespace
