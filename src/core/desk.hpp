// A run started from the desktop on Windows, by a double-click on
// mirvex.exe or by a file dropped onto it, has a console of its own, which
// closes when the run ends. Such a run does what the person meant, then
// waits for a key; from a command line nothing changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset.hpp"
#include "cmdline.hpp"

namespace desk {

enum class Start : std::uint8_t {
  command,  // from a command line, or with arguments a person gave: run as they are
  clicked,  // no arguments: the usage, and where mirvex runs
  dropped,  // one file: converted as its bytes suggest
  several,  // several files dropped at once: run as given, one file a run
};

// How the program was started: whether it has a console of its own, and
// what it was given.
Start start(bool own_console, std::span<const std::string_view> args);

// The conversion of a dropped file, run in the file's folder so that the
// output lies beside it and the names stay short.
struct Dropped {
  std::string directory;          // the folder, with its last separator; empty when none is named
  std::vector<std::string> args;  // the command line
  // Where only -t converts: each character it replaces, and what it becomes.
  std::vector<charset::Replacement> replacements;
};

// For the file's path and its bytes (as far as a conversion reads them):
// -ip and -u for a calculator variable (its text comes back with CR LF, as
// Windows writes texts), else -ic with the -u or -w and the -l that the
// text's bytes call for. Where that does not convert, the advisor's best
// fix that changes no character (-w for a Windows text, -u for a name
// beyond the code page, -l, -v with a name the calculator takes), else
// the one with -t; where none converts, the command as it was, which then
// says why. Names are read in the local code page, as the command line
// reads them.
Dropped dropped(std::string_view path, std::span<const std::uint8_t> bytes,
                const cmdline::LocalCodePage& local = {});

}  // namespace desk
