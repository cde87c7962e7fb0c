#include "desk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The span copies nothing, so the text must outlive it, as the case table does below.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A double-click gives no arguments, a drop the file's full name; anything
// else, or a console shared with a Command Prompt, runs as it is.
TEST(Desk, HowTheProgramWasStarted) {
  using enum desk::Start;
  struct Case {
    std::vector<std::string_view> args;
    bool own_console;
    desk::Start start;
  };
  // With a console of its own, one argument is a drop unless it is empty or an option; two plain
  // names give several, but a name beside an option gives command.
  const Case cases[] = {
      {{}, true, clicked},
      {{}, false, command},
      {{"C:\\Users\\ann\\notes.txt"}, true, dropped},
      {{"notes.txt"}, true, dropped},
      {{"C:\\Users\\ann\\notes.txt"}, false, command},
      {{"-h"}, true, command},
      {{"/?"}, true, command},
      {{""}, true, command},
      {{"C:\\a.txt", "C:\\b.txt"}, true, several},
      {{"C:\\a.txt", "C:\\b.txt"}, false, command},
      {{"a.txt", "-u"}, true, command},
      {{"-ic", "notes.txt"}, true, command},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(desk::start(c.own_console, c.args), c.start);
  }
}

// A dropped file converts in its folder, the way its bytes call for.
TEST(Desk, DroppedFileConvertsByItsBytes) {
  struct Case {
    const char* why;
    std::string path;
    std::string file;
    std::string directory;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"an ASCII text with CR LF",
       "C:\\Docs\\notes.txt",
       "Hello\r\nWorld\r\n",
       "C:\\Docs\\",
       {"-ic", "notes.txt"}},
      {"UTF-8 with LF",
       "C:\\Docs\\caf\xC3\xA9.txt",
       "caf\xC3\xA9\n",
       "C:\\Docs\\",
       {"-ic", "caf\xC3\xA9.txt", "-u", "-l"}},
      {"a lone LF among CR LF", "D:/n.txt", "a\r\nb\n", "D:/", {"-ic", "n.txt", "-l"}},
      {"a variable, whatever its name",
       "C:\\x\\old.txt",
       "**TI92P*\x01\x00main",
       "C:\\x\\",
       {"-ip", "old.txt", "-u"}},
      {"a name without a folder", "n.89t", "**TI89**", "", {"-ip", "n.89t", "-u"}},
      {"nothing read: a plain -ic, which then reports why",
       "C:\\gone.txt",
       "",
       "C:\\",
       {"-ic", "gone.txt"}},
      // Notepad's ANSI, which reaches the calculator as Greek letters without -w.
      {"a Windows-1252 text",
       "C:\\w\\memo.txt",
       "Caf\xE9 cr\xE8me\r\n",
       "C:\\w\\",
       {"-ic", "memo.txt", "-w"}},
      {"UTF-8 with a stray byte: -u, which names the byte",
       "n.txt",
       "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \xFF\r\n",
       "",
       {"-ic", "n.txt", "-u"}},
      {"a picture: no option reads it",
       "p.txt",
       std::string("\x89PNG\r\n\x1A\n\0", 9),
       "",
       {"-ic", "p.txt"}},
      // Where the command its bytes call for fails, the best fix that
      // changes no character.
      {"no name comes from it under -u: -v with one the calculator takes",
       "\xF0\x9F\x98\x80.txt",
       "caf\xC3\xA9\r\n",
       "",
       {"-ic", "\xF0\x9F\x98\x80.txt", "-u", "-v", "notes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const desk::Dropped run = desk::dropped(c.path, bytes(c.file));
    EXPECT_EQ(run.directory, c.directory);
    EXPECT_EQ(run.args, c.args);
    EXPECT_EQ(run.replacements, std::vector<charset::Replacement>{});
  }
}

// Where only -t converts, the drop runs with it, and the window lists what
// it replaced.
TEST(Desk, OnlyNearestCharactersConvert) {
  const desk::Dropped windows =
      desk::dropped("C:\\Docs\\shop.txt", bytes("Caf\xE9 \x93quoted\x94 5\x80\r\n"));
  EXPECT_EQ(windows.args, (std::vector<std::string>{"-ic", "shop.txt", "-w", "-t"}));
  EXPECT_EQ(windows.replacements,
            (std::vector<charset::Replacement>{
                {"\xE2\x80\x9C", "\""}, {"\xE2\x80\x9D", "\""}, {"\xE2\x82\xAC", "EUR"}}));
  const desk::Dropped utf8 = desk::dropped("n.txt", bytes("it\xE2\x80\x99s \xC2\xBD\n"));
  EXPECT_EQ(utf8.args, (std::vector<std::string>{"-ic", "n.txt", "-t", "-l"}));
  EXPECT_EQ(utf8.replacements,
            (std::vector<charset::Replacement>{{"\xE2\x80\x99", "'"}, {"\xC2\xBD", "1/2"}}));
}

// A name the ANSI code page cannot spell, of a text in it or in ASCII: -u,
// which reads names as UTF-8.
TEST(Desk, NamesBeyondTheCodePage) {
  const cmdline::LocalCodePage latin1 = [](char32_t c) -> std::optional<std::string> {
    if (c >= 0x100) return std::nullopt;
    return std::string(1, static_cast<char>(c));
  };
  const std::string delta = "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1.txt";
  EXPECT_EQ(desk::dropped("C:\\" + delta, bytes("plain\r\n"), latin1).args,
            (std::vector<std::string>{"-ic", delta, "-u"}));
  // A name the code page spells needs nothing.
  EXPECT_EQ(desk::dropped("caf\xC3\xA9.txt", bytes("plain\r\n"), latin1).args,
            (std::vector<std::string>{"-ic", "caf\xC3\xA9.txt"}));
}

}  // namespace
