// The signal guard on POSIX systems.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "interrupt.hpp"

namespace interrupt {
namespace {

// Only this state is touched from the handler, and only with
// async-signal-safe calls.
volatile std::sig_atomic_t terminal_guarded = 0;
volatile std::sig_atomic_t temporary_guarded = 0;
char temporary_path[4096];
int terminal_fd = -1;
termios terminal_saved{};

extern "C" void on_signal(int sig) {
  if (terminal_guarded != 0) tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
  if (temporary_guarded != 0) unlink(temporary_path);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (as nohup does) stays ignored.
    if (sigaction(sig, &action, &previous) == 0 && previous.sa_handler == SIG_IGN)
      sigaction(sig, &previous, nullptr);
  }
}

}  // namespace

bool guard_terminal(int fd) {
  install_once();
  terminal_guarded = 0;
  if (tcgetattr(fd, &terminal_saved) != 0) return false;
  terminal_fd = fd;
  terminal_guarded = 1;
  return true;
}

void restore_terminal() {
  if (terminal_guarded == 0) return;
  tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
  terminal_guarded = 0;
}

void release_terminal() { terminal_guarded = 0; }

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
