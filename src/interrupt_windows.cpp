// The signal guard on Windows, where the console keeps no raw mode to put
// back: only a temporary file is removed.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "interrupt.hpp"

namespace interrupt {
namespace {

// Only this state is touched from the handler.
volatile std::sig_atomic_t temporary_guarded = 0;
char temporary_path[4096];

extern "C" void on_signal(int sig) {
  if (temporary_guarded != 0) std::remove(temporary_path);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
}

}  // namespace

void guard_temporary(const char* path) {
  install_once();
  temporary_guarded = 0;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof temporary_path) return;  // too long to remember; nothing guarded
  std::memcpy(temporary_path, path, length + 1);
  temporary_guarded = 1;
}

void release_temporary() { temporary_guarded = 0; }

}  // namespace interrupt
