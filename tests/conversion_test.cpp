#include "conversion.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A text as a run reads it: in a buffer with room for the file around it.
storage::Buffer read(std::string_view text) {
  storage::Buffer buffer;
  buffer.margin = conversion::text_margin;
  buffer.reserve(2 * conversion::text_margin + text.size());
  if (!text.empty()) std::memcpy(buffer.bytes.get() + buffer.margin, text.data(), text.size());
  buffer.size = text.size();
  return buffer;
}

Settings settings_for(std::initializer_list<char> options) {
  Settings settings;
  settings.folname = "main";
  settings.varname = "TEST";
  for (const char option : options) {
    if (option == 'u') settings.utf8 = true;
    if (option == 'l') settings.lf_line_ends = true;
    if (option == 't') settings.utf8 = settings.nearest = true;
    if (option == 'w') settings.utf8 = settings.windows1252 = true;
  }
  return settings;
}

std::vector<std::uint8_t> file_of(const conversion::ToCalc& converted) {
  const auto file = converted.file.data();
  return {file.begin(), file.end()};
}

// The file a conversion builds is the writer's: the same bytes as
// varfile::encode of the text in calculator characters.
TEST(Conversion, BuildsTheWritersFile) {
  struct Case {
    const char* why;
    std::string pc;
    std::initializer_list<char> options;
    std::string calculator;  // the text varfile::encode is given
    varfile::LoneLineFeed lone_line_feed = varfile::LoneLineFeed::blank;
  };
  const Case cases[] = {
      {"the example of the layout", "AB\r\nC\r\n", {}, "AB\r\nC\r\n"},
      {"bytes copied as they are", "caf\xC3\xA9\n", {}, "caf\xC3\xA9\n"},
      {"lines of LF alone kept", "a\nb", {'l'}, "a\nb", varfile::LoneLineFeed::ends_line},
      {"UTF-8 read as calculator characters", "caf\xC3\xA9", {'u'}, "caf\xE9"},
      {"Windows-1252 too", "caf\xE9", {'w'}, "caf\xE9"},
      {"replaced by the nearest, and growing", "\xC2\xBD\xC2\xBD", {'t'}, "1/21/2"},
      {"up to the first zero", std::string("ab\0cd", 5), {}, "ab"},
      {"empty", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Settings settings = settings_for(c.options);
    const conversion::ToCalc converted = conversion::to_calc(settings, read(c.pc));
    ASSERT_TRUE(converted.result.ok());
    const varfile::Header header{settings.target, settings.folname, settings.varname,
                                 settings.description, settings.position};
    EXPECT_EQ(file_of(converted),
              varfile::encode(bytes(c.calculator), header, c.lone_line_feed).bytes);
  }
}

// Deciding and building apart give what both give at once, and what is
// decided on the bytes alone is all of it but the file.
TEST(Conversion, DecidedOnTheBytesAlone) {
  const std::string pc = "it\xE2\x80\x99s\na\r\nb\r\n";
  const Settings settings = settings_for({'t'});
  const conversion::ToCalc decided = conversion::decide(settings, bytes(pc));
  EXPECT_TRUE(decided.result.ok());
  EXPECT_TRUE(decided.measured);
  EXPECT_EQ(decided.replaced, 1u);
  EXPECT_EQ(decided.replacements, (std::vector<charset::Replacement>{{"\xE2\x80\x99", "'"}}));
  ASSERT_EQ(decided.notes.size(), 2u);  // the mixed line ends, then what -t replaced
  EXPECT_EQ(decided.notes[0].kind, notes::Topic::mixed_line_ends);
  EXPECT_EQ(decided.notes[1].kind, notes::Topic::replaced);
  EXPECT_EQ(decided.file.size, 0u);
  conversion::ToCalc built = conversion::decide(settings, bytes(pc));
  conversion::build(settings, built, read(pc));
  EXPECT_EQ(file_of(built), file_of(conversion::to_calc(settings, read(pc))));
}

// Each failure with what its message names, and the notes told before the
// length is known or after it.
TEST(Conversion, FailuresAndTheirNotes) {
  using notes::Topic;
  struct Case {
    const char* why;
    std::string pc;
    std::initializer_list<char> options;
    std::uint16_t position;
    Status status;
    bool measured;
    std::vector<Topic> while_read;
  };
  const std::string eleven_quotes(11, '\x93');
  const Case cases[] = {
      {"a character the calculator lacks",
       "\xE2\x98\x83",
       {'u'},
       1,
       Status::not_calculator_text,
       false,
       {}},
      {"many bytes that are not UTF-8",
       eleven_quotes,
       {'u'},
       1,
       Status::not_calculator_text,
       false,
       {Topic::not_utf8_text}},
      {"UTF-8 given -w, refused or not, is noted",
       "\xE2\x82\xAC",
       {'w'},
       1,
       Status::not_calculator_text,
       false,
       {Topic::utf8_read_as_windows1252}},
      {"too long",
       std::string(varfile::max_text + 1, 'a'),
       {},
       1,
       Status::text_too_long,
       false,
       {}},
      {"too long under -u too",
       std::string(varfile::max_text + 1, 'a'),
       {'u'},
       1,
       Status::text_too_long,
       false,
       {}},
      {"the cursor beyond the text, once it is measured",
       "abc",
       {},
       5,
       Status::position_beyond_text,
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Settings settings = settings_for(c.options);
    settings.position = c.position;
    const conversion::ToCalc decided = conversion::decide(settings, bytes(c.pc));
    EXPECT_EQ(decided.result.status, c.status);
    EXPECT_EQ(decided.measured, c.measured);
    std::vector<Topic> told;
    for (const notes::Note& note : decided.while_read) told.push_back(note.kind);
    EXPECT_EQ(told, c.while_read);
    EXPECT_TRUE(decided.notes.empty());
  }
}

// A file whose first bytes hold control characters no text holds (a
// picture) is converted as any other, and its notes say where it stops,
// never how a text's encoding or line ends would read; zero bytes alone
// are a text's that stops at them.
TEST(Conversion, WhatIsNoTextGetsNoTextsHints) {
  using notes::Topic;
  struct Case {
    const char* why;
    std::string pc;
    std::initializer_list<char> options;
    bool no_text;
    std::vector<Topic> told;  // while read, then after
  };
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x80\x90\n\r\n", 21);
  const std::string escape = "caf\xC3\xA9\n\x1B[1mx\n";
  const Case cases[] = {
      {"a picture: where it stops, and nothing of its line ends or bytes 0x80 to 0x9F",
       png,
       {},
       true,
       {Topic::zero_byte}},
      {"UTF-8 and LF lines with an escape", escape, {}, true, {}},
      {"and the same text without it",
       "caf\xC3\xA9\n[1mx\n",
       {},
       false,
       {Topic::lone_line_feeds, Topic::utf8_copied}},
      {"zero bytes alone are a text's",
       std::string("Line\r\nab\nc\0de", 14),
       {},
       false,
       {Topic::zero_byte, Topic::mixed_line_ends}},
      {"refused under -u: no word of -w", std::string(11, '\x93') + "\x01", {'u'}, true, {}},
      {"nor, under -w, of UTF-8", "\xE2\x82\xAC\x01", {'w'}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const conversion::ToCalc decided = conversion::decide(settings_for(c.options), bytes(c.pc));
    EXPECT_EQ(decided.no_text, c.no_text);
    std::vector<Topic> told;
    for (const notes::Found* found : {&decided.while_read, &decided.notes})
      for (const notes::Note& note : *found) told.push_back(note.kind);
    EXPECT_EQ(told, c.told);
  }
}

// No more of a text is looked at than its encoding's bound: beyond it a
// text is too long whatever follows, and bytes there are never read.
TEST(Conversion, ReadsNoMoreThanTheBound) {
  std::string long_text(conversion::input_needed(settings_for({})), 'a');
  long_text += "\xFF";  // beyond the bound of a text read as bytes
  EXPECT_EQ(conversion::decide(settings_for({}), bytes(long_text)).result.status,
            Status::text_too_long);
  std::string utf8(conversion::input_needed(settings_for({'u'})), 'a');
  utf8 += "\xFF";
  const conversion::ToCalc decided = conversion::decide(settings_for({'u'}), bytes(utf8));
  EXPECT_EQ(decided.result.status, Status::text_too_long);
  EXPECT_LE(conversion::input_needed(settings_for({'u'})), conversion::most_input_needed);
}

// Back to the PC, a block at a time as a run reads the file: the reader's
// text, whatever the blocks, and its notes.
TEST(Conversion, ToPcInBlocks) {
  const Settings settings = settings_for({});
  std::string text;
  for (int line = 0; line < 300; ++line) text += "line " + std::to_string(line) + "\r\n";
  const varfile::Encoded file =
      varfile::encode(bytes(text), {targets::TI89, "main", "TEST", "", 1});
  ASSERT_EQ(file.error, varfile::EncodeError::none);
  for (const std::size_t block : {1u, 2u, 91u, 92u, 1000u, 100000u}) {
    SCOPED_TRACE(block);
    conversion::ToPc reader(settings);
    std::vector<std::uint8_t> copy = file.bytes;
    std::string written;
    const conversion::ToPc::Sink sink = [&written](std::span<const std::uint8_t> part) {
      written.append(reinterpret_cast<const char*>(part.data()), part.size());
      return true;
    };
    std::size_t at = 0;
    for (; at < copy.size() && !reader.text_done(); at += block)
      ASSERT_TRUE(
          reader.feed(std::span(copy).subspan(at, std::min(block, copy.size() - at)), sink));
    ASSERT_TRUE(reader.finish(sink));
    // The rest of the file, for its checks.
    for (; at < copy.size() && reader.wants_more(); at += block)
      reader.look_at(std::span(copy).subspan(at, std::min(block, copy.size() - at)));
    EXPECT_EQ(written, text);
    EXPECT_TRUE(reader.notes(true).empty());
  }
  // In memory at once; under -u and -l; a refused write ends it.
  const conversion::ToPcText lf = conversion::to_pc(settings_for({'u', 'l'}), file.bytes);
  EXPECT_TRUE(lf.result.ok());
  std::string expected = text;
  for (std::size_t at = expected.find('\r'); at != std::string::npos; at = expected.find('\r', at))
    expected.erase(at, 1);
  EXPECT_EQ(std::string(lf.text.begin(), lf.text.end()), expected);
  conversion::ToPc refusing(settings);
  std::vector<std::uint8_t> copy = file.bytes;
  EXPECT_FALSE(refusing.feed(copy, [](std::span<const std::uint8_t>) { return false; }));
  // A file that is no variable's says so.
  const conversion::ToPcText text_file = conversion::to_pc(settings, bytes(text));
  ASSERT_FALSE(text_file.notes.empty());
  EXPECT_EQ(text_file.notes.front().kind, notes::Topic::no_signature);
}

}  // namespace
