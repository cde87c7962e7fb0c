#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <utility>

#include "console.hpp"

namespace console {

void prepare_streams() {
  // Text mode would turn "\n" into CR LF and stop reading keys at Ctrl-Z.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);  // notes end in a line feed, as everywhere
  // Each message is written at once (the C runtime has no line buffering),
  // so a log shows how far a run got.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

std::optional<int> hand_standard_output_to_data() {
  std::fflush(stdout);
  const int data = _dup(_fileno(stdout));
  if (data < 0) return std::nullopt;
  if (_dup2(_fileno(stderr), _fileno(stdout)) == 0) return data;
  _close(data);
  return std::nullopt;
}

struct Keyboard::State {
  bool terminal = false;                // keys come from the console, one at a time
  bool none = false;                    // there is nothing to read keys from
  std::optional<std::uint8_t> pending;  // the scan code of an extended key
};

Keyboard::Keyboard(bool from_terminal) : state_(std::make_unique<State>()) {
  DWORD mode = 0;
  if (from_terminal) {
    // _getch reads the console itself, whatever standard input is.
    const HANDLE console =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    state_->terminal = console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) != 0;
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    state_->none = !state_->terminal;
    return;
  }
  state_->terminal = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool Keyboard::has_keys() const { return !state_->none; }

Keyboard::~Keyboard() { std::fflush(stdout); }

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  if (state_->pending) return std::exchange(state_->pending, std::nullopt);
  if (state_->none) return std::nullopt;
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
