// windows.h comes first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <climits>
#include <cstdio>
#include <utility>

#include "console.hpp"
#include "console_keys.hpp"
#include "windows_text.hpp"

namespace console {
namespace {

// The exact bytes of one character in a code page, nothing when it has
// none: a look-alike (best fit) or the default character is no answer.
std::optional<std::string> exact_bytes(UINT code_page, char32_t character) {
  wchar_t wide[2];
  int units = 1;
  if (character >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    units = 2;
  } else {
    wide[0] = static_cast<wchar_t>(character);
  }
  char bytes[8];
  BOOL defaulted = FALSE;
  // UTF-7 and UTF-8 take no default character.
  const bool plain = code_page == CP_UTF8 || code_page == CP_UTF7;
  const int length =
      WideCharToMultiByte(code_page, plain ? 0 : WC_NO_BEST_FIT_CHARS, wide, units, bytes,
                          sizeof bytes, nullptr, plain ? nullptr : &defaulted);
  if (length <= 0 || defaulted) return std::nullopt;
  // The bytes must read back as the character itself.
  wchar_t back[4];
  const int back_units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, length, back, 4);
  if (back_units != units || back[0] != wide[0] || (units == 2 && back[1] != wide[1]))
    return std::nullopt;
  return std::string(bytes, static_cast<std::size_t>(length));
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool writes_characters(std::FILE* stream) {
  return is_console(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

bool write_console(std::FILE* stream, std::string_view utf8) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (!is_console(handle)) return false;
  const std::wstring wide = windows_text::widen(utf8);
  std::fflush(stream);
  DWORD written = 0;
  return wide.empty() || WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()),
                                       &written, nullptr) != 0;
}

shell::Shell shell() { return shell::Shell::cmd; }

std::string_view windows_route_key() { return "route_notepad"; }

bool own_console() {
  // A Command Prompt shares its console with the programs it starts.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && is_console(GetStdHandle(STD_INPUT_HANDLE)) &&
         is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool enter_directory(const std::string& path) {
  return SetCurrentDirectoryW(windows_text::widen(path).c_str()) != 0;
}

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(windows_text::narrow(wide[i]));
    LocalFree(wide);
    return args;
  }
  // Without the wide command line, the ANSI one is read as its characters.
  for (int i = 1; i < argc; ++i) {
    const int length = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, argv[i], -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    args.push_back(windows_text::narrow(wide));
  }
  return args;
}

cmdline::LocalCodePage local_code_page() {
  return [](char32_t character) { return exact_bytes(CP_ACP, character); };
}

std::function<std::string(std::string_view)> local_spelling() {
  return [](std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX) return std::string();
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::string();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return windows_text::narrow(wide);
  };
}

const char* manual_location() { return "README.txt beside mirvex.exe"; }

bool prepare_streams() {
  // A standard handle that the run was started without would leave the C
  // runtime's stream with nowhere to go, and the next file opened might
  // take its descriptor: each is opened on NUL first.
  bool output_closed = false;
  const struct {
    DWORD which;
    FILE* stream;
    const char* mode;
    int fd;
  } standard[] = {{STD_INPUT_HANDLE, stdin, "rb", 0},
                  {STD_OUTPUT_HANDLE, stdout, "wb", 1},
                  {STD_ERROR_HANDLE, stderr, "wb", 2}};
  for (const auto& [which, stream, mode, fd] : standard) {
    const HANDLE handle = GetStdHandle(which);
    const bool closed = handle == nullptr || handle == INVALID_HANDLE_VALUE ||
                        _fileno(stream) < 0 || _get_osfhandle(_fileno(stream)) == -1;
    if (!closed) continue;
    output_closed = output_closed || which == STD_OUTPUT_HANDLE;
    if (std::freopen("NUL", mode, stream) == nullptr) continue;
    if (_fileno(stream) != fd) _dup2(_fileno(stream), fd);
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  }
  // Text mode would turn "\n" into CR LF and stop reading keys at Ctrl-Z.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);  // notes end in a line feed, as everywhere
  // Each message is written at once (the C runtime has no line buffering),
  // so a log shows how far a run got.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return output_closed;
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
  State(bool utf8_keys, UINT input_code_page)
      : utf8(utf8_keys), translator(utf8_keys, [input_code_page](char32_t character) {
          return exact_bytes(input_code_page, character);
        }) {}
  bool utf8 = false;         // -u: what the editor draws is UTF-8
  HANDLE console = nullptr;  // keys come from the console, one event at a time
  bool owned = false;        // console was opened here
  bool none = false;         // there is nothing to read keys from
  KeyTranslator translator;
  std::string keys;  // bytes of keys read and not yet taken
};

Keyboard::Keyboard(bool utf8, bool from_terminal)
    : state_(std::make_unique<State>(utf8, GetConsoleCP() != 0 ? GetConsoleCP() : GetOEMCP())) {
  // The console's mode is left alone: its events are read whole, whatever
  // the mode, and Ctrl-C still interrupts.
  if (from_terminal) {
    // Standard input holds the text: the keys come from the console itself.
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (is_console(console)) {
      state_->console = console;
      state_->owned = true;
    } else {
      if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
      state_->none = true;
    }
    return;
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(input)) state_->console = input;
}

bool Keyboard::has_keys() const { return !state_->none; }

Keyboard::~Keyboard() {
  std::fflush(stdout);
  if (state_->owned) CloseHandle(state_->console);
}

void Keyboard::show(std::string_view screen) {
  if (state_->utf8 && write_console(stdout, screen)) return;
  std::fwrite(screen.data(), 1, screen.size(), stdout);
}

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  if (state_->none) return std::nullopt;
  while (state_->keys.empty()) {
    if (state_->console == nullptr) {
      unsigned char byte = 0;
      if (_read(_fileno(stdin), &byte, 1) != 1) return std::nullopt;
      return byte == '\n' ? key_enter : byte;
    }
    // Key events, not characters: ReadConsoleW delivers no arrow or
    // function keys. One event at a time, so that keys typed beyond the
    // last question stay in the console's buffer.
    INPUT_RECORD record{};
    DWORD count = 0;
    if (ReadConsoleInputW(state_->console, &record, 1, &count) == 0 || count == 0)
      return std::nullopt;
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    state_->keys += state_->translator.feed({key.bKeyDown != 0, key.wRepeatCount,
                                             key.wVirtualKeyCode, key.wVirtualScanCode,
                                             static_cast<char16_t>(key.uChar.UnicodeChar)});
  }
  const auto byte = static_cast<std::uint8_t>(state_->keys.front());
  state_->keys.erase(0, 1);
  return byte;
}

// Nothing is kept: the lines printed are all a command line gives.
void keep(const notes::Note& /*note*/) {}
void keep(const Result& /*result*/) {}
void keep(advisor::Advice /*advice*/) {}

bool input_names_chosen() { return false; }

}  // namespace console
