// The parts of the signal guard that are the same on every platform.
#include "interrupt.hpp"

#include <csignal>

#include "interrupt_platform.hpp"

namespace interrupt {
namespace {

// Only this state, and what the platform keeps, is touched from the
// handler, and only with async-signal-safe calls.
volatile std::sig_atomic_t temporary_guarded = 0;

extern "C" void on_signal(int sig) {
  platform::restore_terminal_now();
  if (temporary_guarded != 0) platform::remove_kept();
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

void guard_temporary(int directory, const char* name) {
  install_handler();
  temporary_guarded = 0;
  if (platform::keep_path(directory, name)) temporary_guarded = 1;
}

void release_temporary() { temporary_guarded = 0; }

}  // namespace interrupt
