// The console: single keys from standard input.
// On a terminal keys arrive one at a time, without echo and without waiting
// for Enter, in the form DOS consoles deliver them; from a pipe or a file the
// bytes are the keys.
#pragma once

#include <cstdint>
#include <optional>

#ifndef _WIN32
#include <termios.h>
#endif

namespace console {

inline constexpr std::uint8_t key_enter = 0x0D;
inline constexpr std::uint8_t key_escape = 0x1B;
inline constexpr std::uint8_t key_backspace = 0x08;
// An extended key (cursor, function keys) arrives as this byte, then its scan code.
inline constexpr std::uint8_t key_extended = 0x00;

// Makes standard input and output carry bytes unchanged, so that messages,
// keys and line ends are the same on every platform; standard output is
// written line by line, and a write that fails never ends the process.
// Called once at start.
void prepare_streams();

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
  bool terminal_ = false;
  std::optional<std::uint8_t> pending_;  // the scan code of an extended key
#ifndef _WIN32
  std::optional<std::uint8_t> read_byte(int wait_ms);
  std::optional<std::uint8_t> read_escape_sequence();
  termios saved_{};
#endif
};

}  // namespace console
