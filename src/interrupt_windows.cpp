// The signal guard on Windows, whose console keeps no mode to put back.
#include <csignal>
#include <cstdio>

#include "interrupt.hpp"
#include "interrupt_platform.hpp"

namespace interrupt {

// Windows delivers no signal in the middle of a write that could be held back.
void hold_signals() {}
bool signal_arrived() { return false; }
void release_signals() {}

namespace platform {

void install(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}

void restore_terminal_now() {}

void remove_now(const char* path) { std::remove(path); }

}  // namespace platform
}  // namespace interrupt
