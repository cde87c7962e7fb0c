#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <utility>

#include "console.hpp"

namespace console {

const char* manual_location() { return "README.txt beside mirvex.exe"; }

void prepare_streams() {
  // Text mode would turn "\n" into CR LF and stop reading keys at Ctrl-Z.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);  // notes end in a line feed, as everywhere
  // Each message is written at once (the C runtime has no line buffering),
  // so a log shows how far a run got.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

struct Keyboard::State {
  bool terminal = false;                // keys come from the console, one at a time
  std::optional<std::uint8_t> pending;  // the scan code of an extended key
};

Keyboard::Keyboard() : state_(std::make_unique<State>()) {
  DWORD mode = 0;
  state_->terminal = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

Keyboard::~Keyboard() { std::fflush(stdout); }

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  if (state_->pending) return std::exchange(state_->pending, std::nullopt);
  if (state_->terminal) {
    // The console reads single keys without echo; an extended key comes as
    // 0 or 0xE0 and then its scan code.
    const int key = _getch();
    if (key == 0 || key == 0xE0) {
      state_->pending = static_cast<std::uint8_t>(_getch());
      return key_extended;
    }
    return static_cast<std::uint8_t>(key);
  }
  unsigned char byte = 0;
  if (_read(_fileno(stdin), &byte, 1) != 1) return std::nullopt;
  return byte == '\n' ? key_enter : byte;
}

}  // namespace console
