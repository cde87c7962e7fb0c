/*
 * Checks, from tables of cases, how a run is classified and how a dropped file is to be converted.
 * The two calls are tested apart: desk::start gets the console flag and the arguments,
 * desk::dropped a path and the file's bytes. The test opens no file, so the paths need not exist.
 */
#include "desk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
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
  // The directory keeps its last separator, so D:/ and n.txt join to the path again. One lone LF
  // brings -l, even after a CR LF.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const desk::Dropped run = desk::dropped(c.path, bytes(c.file));
    EXPECT_EQ(run.directory, c.directory);
    EXPECT_EQ(run.args, c.args);
  }
}

}  // namespace
