// The signal guard on Windows, whose console keeps no mode to put back.
#include <windows.h>

#include <csignal>
#include <cstdio>

#include "interrupt.hpp"
#include "interrupt_platform.hpp"

namespace interrupt {
namespace {

// The path of the temporary file for _wremove: file names are UTF-8 inside.
wchar_t kept_path[4096];

}  // namespace

// Windows delivers no signal in the middle of a write that could be held back.
void hold_signals() {}
bool signal_arrived() { return false; }
void release_signals() {}
void deliver_signals() {}

namespace platform {

void install(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}

void restore_terminal_now() {}

bool keep_path(int /*directory*/, const char* path) {
  return MultiByteToWideChar(CP_UTF8, 0, path, -1, kept_path, 4096) != 0;
}

void remove_kept() { _wremove(kept_path); }

}  // namespace platform
}  // namespace interrupt
