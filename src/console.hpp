// The console: single keys from standard input.
// On a terminal keys arrive one at a time, without echo and without waiting
// for Enter, in the form DOS consoles deliver them; from a pipe or a file the
// bytes are the keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.hpp"
#include "keys.hpp"

namespace console {

// The arguments after the program's name: as given on POSIX; on Windows
// read from the command line as UTF-16 and turned into UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// How a name given without -u is spelled in bytes: nothing to convert on
// POSIX, the ANSI code page on Windows.
cmdline::LocalCodePage local_code_page();

// Writes a file name on standard output: on a Windows console as the
// characters of its UTF-8 spelling, whatever the console's code page;
// everywhere else as its bytes.
void write_name(std::string_view spelling, std::string_view bytes);

// Makes standard input and output carry bytes unchanged, so that messages,
// keys and line ends are the same on every platform; standard output is
// written line by line, and a write that fails never ends the process.
// Called once at start.
void prepare_streams();

// Holds the terminal in single-key mode while it lives and puts it back as
// it was on every way out, a signal included.
class Keyboard {
 public:
  // With utf8 a character typed on a console arrives as its UTF-8 bytes.
  explicit Keyboard(bool utf8 = false);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The next key, after everything written so far is on the screen;
  // nothing at the end of the input.
  std::optional<std::uint8_t> getch();

  // Writes what the editor draws in answer to the keys: its bytes, and on a
  // Windows console under -u the characters of their UTF-8.
  void show(std::string_view screen);

 private:
  // What the platform's console needs, defined where it is used.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
