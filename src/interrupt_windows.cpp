// The signal guard on Windows, whose console keeps no mode to put back.
#include <csignal>
#include <cstdio>

#include "interrupt_platform.hpp"

namespace interrupt::platform {

void install(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
}

void restore_terminal_now() {}

void remove_now(const char* path) { std::remove(path); }

}  // namespace interrupt::platform
