// The console: single keys from standard input.
// On a terminal keys arrive one at a time, without echo and without waiting
// for Enter, in the form DOS consoles deliver them; from a pipe or a file the
// bytes are the keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "keys.hpp"

namespace console {

// Makes standard input and output carry bytes unchanged, so that messages,
// keys and line ends are the same on every platform; standard output is
// written line by line, and a write that fails never ends the process.
// Called once at start.
void prepare_streams();

// Where the whole documentation is, as the help tells it: the manual page,
// or on Windows the README that comes with mirvex.exe.
const char* manual_location();

// Holds the terminal in single-key mode while it lives and puts it back as
// it was on every way out, a signal included.
class Keyboard {
 public:
  Keyboard();
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The next key, after everything written so far is on the screen;
  // nothing at the end of the input.
  std::optional<std::uint8_t> getch();

 private:
  // What the platform's console needs, defined where it is used.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
