#include "advice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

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
    bool lf_line_ends;
  };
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
    EXPECT_EQ(options.utf8, c.encoding == utf8 || c.encoding == utf16);
    EXPECT_EQ(options.windows1252, c.encoding == windows1252);
    EXPECT_EQ(options.lf_line_ends, c.lf_line_ends);
  }
}

}  // namespace
