// The parts of the signal guard that are the same on every platform.
#include "interrupt.hpp"

#include <csignal>
#include <cstring>

#include "interrupt_platform.hpp"

namespace interrupt {
namespace {

// Only this state is touched from the handler, and only with
// async-signal-safe calls.
volatile std::sig_atomic_t temporary_guarded = 0;
char temporary_path[4096];

extern "C" void on_signal(int sig) {
  platform::restore_terminal_now();
  if (temporary_guarded != 0) platform::remove_now(temporary_path);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void install_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  platform::install(on_signal);
}

void guard_temporary(const char* path) {
  install_handler();
  temporary_guarded = 0;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof temporary_path) return;  // too long to remember; nothing guarded
  std::memcpy(temporary_path, path, length + 1);
  temporary_guarded = 1;
}

void release_temporary() { temporary_guarded = 0; }

}  // namespace interrupt
