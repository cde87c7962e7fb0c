/*
 * Feeds short in-memory byte strings and name lists to the advice functions and checks what they
 * conclude: variable or text, which encoding and line ends, whether names call for UTF-8, and
 * whether the bytes resemble a text. Each test walks a table of rows in one loop, so a rule is
 * pinned by a row rather than by separate code. The functions are also held against each other:
 * text_options has to agree with utf8::census on stray bytes and with unlike_text on what counts
 * as a text.
 */
#include "advice.hpp"

#include "utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Views the characters as unsigned bytes without copying, so the text has to outlive the span. The
// length comes from the view, which lets zero bytes inside it through.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The signature is eight bytes and all eight must match: "**V200*" has seven and "**TI89*x"
// differs in the last, so both are texts.
TEST(Advice, SignatureAloneMakesAVariable) {
  struct Case {
    const char* why;
    std::string_view file;
    advice::Content kind;
  };
  using enum advice::Content;
  const Case cases[] = {
      {"TI-89", "**TI89**\x01\x00main", variable},
      {"TI-92", "**TI92**", variable},
      {"TI-92 Plus: its eighth byte is '*'", "**TI92P*rest", variable},
      {"a signature cut short", "**TI92P", text},
      {"the Voyage 200's, which other software writes", "**V200**", variable},
      {"and cut short", "**V200*", text},
      {"every byte of it counts, the last too", "**TI89*x", text},
      {"another model's signature", "**TI83F*\x1A\x0A", text},
      {"lower case is no signature", "**ti89**", text},
      {"a text that mentions one later", " **TI89**", text},
      {"an empty file", "", text},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message. The checks are EXPECT, so one failing row does not keep
    // the later ones from running.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(advice::kind_of(bytes(c.file)), c.kind);
  }
}

TEST(Advice, TextOptionsFromTheBytes) {
  using enum advice::TextLooks;
  struct Case {
    const char* why;
    std::string_view text;
    advice::TextLooks encoding;  // -u for UTF-8 and UTF-16, -w for Windows-1252
    // True as soon as one LF has no CR directly before it: "a\r\nb\nc\r\n" counts for its second
    // LF alone, and an LF as the first byte counts too.
    bool lf_line_ends;
  };
  // Rows with a zero byte state their length, because a string_view made from a bare literal ends
  // at the first zero. Where bytes are not all UTF-8, sequences are weighed against strays: three
  // sequences and one stray give utf8, one of each gives windows1252. In the last row the mark
  // takes 2 bytes and five units take 10, making 12; the zero is the fourth unit, so the LF after
  // it must not be seen.
  const Case cases[] = {
      {"empty", "", ascii, false},
      {"ASCII with CR LF", "a\r\nb\r\n", ascii, false},
      {"ASCII with LF", "a\nb\n", ascii, true},
      {"a line feed first", "\nb", ascii, true},
      {"one LF alone among CR LF", "a\r\nb\nc\r\n", ascii, true},
      {"CR alone ends no line in LF", "a\rb\r", ascii, false},
      {"CR CR LF: the LF follows a CR", "a\r\r\n", ascii, false},
      {"UTF-8 beyond ASCII", "caf\xC3\xA9\r\n", utf8, false},
      {"UTF-8 and LF", "\xCF\x80 r\xC2\xB2\n", utf8, true},
      {"a UTF-8 mark, whatever follows",
       "\xEF\xBB\xBF"
       "caf\xE9",
       utf8, false},
      {"Latin-1 is not UTF-8: Windows-1252", "caf\xE9\n", windows1252, true},
      {"a Windows text's quotation marks", "\x93Hi\x94\r\n", windows1252, false},
      {"a sequence cut short", "caf\xC3", windows1252, false},
      // UTF-8 with stray bytes: more well-formed sequences than strays.
      {"UTF-8 with a stray byte", "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \xFF", utf8, false},
      {"as many strays as sequences: Windows-1252", "\xC3\xA9 \xE9", windows1252, false},
      {"a stray lead and its like", "x\xC2\xB2 \xE2\x89\xA4 4, 30\xC2\xB0 \xE9", utf8, false},
      {"Windows-1252 that holds one UTF-8 look-alike", "\xC3\xA9 caf\xE9 na\xEFve", windows1252,
       false},
      {"what follows a zero byte is not read", std::string_view("a\r\n\0\n\xC3\xA9", 7), ascii,
       false},
      // UTF-16 is known by its mark; its zero bytes end nothing, its zero character does.
      {"UTF-16LE with CR LF",
       std::string_view("\xFF\xFE"
                        "a\0\r\0\n\0",
                        8),
       utf16, false},
      {"UTF-16BE with LF", std::string_view("\xFE\xFF\0a\0\n", 6), utf16, true},
      {"a lone UTF-16 mark", "\xFF\xFE", utf16, false},
      {"UTF-16 up to its zero character",
       std::string_view("\xFF\xFE"
                        "a\0\0\0\n\0",
                        8),
       utf16, false},
      {"and where four units are read at once",
       std::string_view("\xFF\xFE"
                        "a\0b\0c\0\0\0\n\0",
                        12),
       utf16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const advice::TextOptions options = advice::text_options(bytes(c.text));
    EXPECT_EQ(options.encoding, c.encoding);
    // Strays are reported only when the text is taken as UTF-8 in spite of them. "caf\xE9\n" has a
    // stray byte as well, but it is read as Windows-1252, where that byte is a letter, so the flag
    // stays false.
    EXPECT_EQ(options.stray_bytes, c.encoding == utf8 && utf8::census(bytes(c.text)).stray > 0);
    // One option covers both encodings, as -u does; a UTF-16 text sets it without being UTF-8.
    EXPECT_EQ(options.utf8, c.encoding == utf8 || c.encoding == utf16);
    EXPECT_EQ(options.windows1252, c.encoding == windows1252);
    EXPECT_EQ(options.lf_line_ends, c.lf_line_ends);
  }
}

TEST(Advice, NamesBeyondAsciiCallForUtf8BesideAnAsciiText) {
  struct Case {
    const char* why;
    advice::TextLooks text;
    std::vector<std::string> names;
    // Two conditions meet here: the text is plain ASCII, and at least one name has a byte beyond
    // it. Empty names do not count, and one name is enough whatever its place in the list.
    bool called;
  };
  using enum advice::TextLooks;
  const Case cases[] = {
      {"ASCII names", ascii, {"notes.txt", "main", "notes", ""}, false},
      {"no names at all", ascii, {}, false},
      {"a variable beyond ASCII", ascii, {"notes.txt", "", "r\xc3\xa9sum\xc3\xa9", ""}, true},
      {"a description beyond ASCII alone", ascii, {"notes.txt", "", "", "Caf\xc3\xa9"}, true},
      {"a file's name beyond ASCII", ascii, {"\xce\xb4.txt"}, true},
      {"a UTF-8 text reads them so already", utf8, {"r\xc3\xa9sum\xc3\xa9"}, false},
      {"a UTF-16 text too", utf16, {"r\xc3\xa9sum\xc3\xa9"}, false},
      {"a Windows-1252 text is read with -w, which reads them",
       windows1252,
       {"r\xc3\xa9sum\xc3\xa9"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(advice::names_call_for_utf8(c.text, c.names), c.called);
  }
}

// A file no one writes as a text (a picture, an archive) is told by its
// first bytes: NUL or a control byte other than those of texts.
TEST(Advice, WhatDoesNotLookLikeAText) {
  using advice::Unlike;
  struct Case {
    const char* why;
    std::string_view file;
    // A control byte outranks a zero even when the zero comes first, so "ab\0\0c\x01" is controls
    // and not zeros.
    Unlike unlike;
  };
  const Case cases[] = {
      {"a text", "Hello\tworld\r\n\fpage two\n", Unlike::nothing},
      {"an empty file", "", Unlike::nothing},
      {"a DOS text's end-of-file mark, last", "Hello\r\n\x1A", Unlike::nothing},
      {"the same mark inside", "Hello\x1A\r\n", Unlike::controls},
      {"a PNG", std::string_view("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Unlike::controls},
      {"a zero byte", std::string_view("ab\0cd", 5), Unlike::zeros},
      {"zeros, then a control byte", std::string_view("ab\0\0c\x01", 6), Unlike::controls},
      {"an escape", "\x1B[2Jhello", Unlike::controls},
      {"a backspace", "ab\bc", Unlike::controls},
      {"DEL", "ab\x7F", Unlike::controls},
      {"bytes 0x80 to 0x9F are a Windows text's", "\x93Hi\x94 \x80", Unlike::nothing},
      {"UTF-16, whose zero bytes are its own", std::string_view("\xFF\xFEH\0i\0", 6),
       Unlike::nothing},
      {"UTF-16 big-endian", std::string_view("\xFE\xFF\0H", 4), Unlike::nothing},
      {"a UTF-8 mark is no exception", std::string_view("\xEF\xBB\xBF\0", 4), Unlike::zeros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(advice::unlike_text(bytes(c.file)), c.unlike);
    // The three functions have to give one verdict: looks_like_text and the text flag of
    // text_options are true exactly where unlike_text finds nothing.
    EXPECT_EQ(advice::looks_like_text(bytes(c.file)), c.unlike == Unlike::nothing);
    EXPECT_EQ(advice::text_options(bytes(c.file)).text, c.unlike == Unlike::nothing);
  }
  // Only the first 512 bytes are looked at.
  std::string late(advice::text_test_size, 'a');
  // The zero lands at index text_test_size, the first position past the bytes examined, so the
  // string still passes as a text.
  late += '\0';
  EXPECT_TRUE(advice::looks_like_text(bytes(late)));
  // The last examined position now holds a control byte. Together with the check before it, this
  // pins the limit from both sides, and an error of one in either direction fails.
  late[advice::text_test_size - 1] = '\x01';
  EXPECT_FALSE(advice::looks_like_text(bytes(late)));
}

}  // namespace
