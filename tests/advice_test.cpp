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
    advice::Kind kind;
  };
  using enum advice::Kind;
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
  struct Case {
    const char* why;
    std::string_view text;
    bool utf8;
    bool lf_line_ends;
  };
  const Case cases[] = {
      {"empty", "", false, false},
      {"ASCII with CR LF", "a\r\nb\r\n", false, false},
      {"ASCII with LF", "a\nb\n", false, true},
      {"a line feed first", "\nb", false, true},
      {"one LF alone among CR LF", "a\r\nb\nc\r\n", false, true},
      {"CR alone ends no line in LF", "a\rb\r", false, false},
      {"CR CR LF: the LF follows a CR", "a\r\r\n", false, false},
      {"UTF-8 beyond ASCII", "caf\xC3\xA9\r\n", true, false},
      {"UTF-8 and LF", "\xCF\x80 r\xC2\xB2\n", true, true},
      {"Latin-1 is not UTF-8", "caf\xE9\n", false, true},
      {"a sequence cut short", "caf\xC3", false, false},
      {"what follows a zero byte is not read", std::string_view("a\r\n\0\n\xC3\xA9", 7), false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const advice::TextOptions options = advice::text_options(bytes(c.text));
    EXPECT_EQ(options.utf8, c.utf8);
    EXPECT_EQ(options.lf_line_ends, c.lf_line_ends);
  }
}

}  // namespace
