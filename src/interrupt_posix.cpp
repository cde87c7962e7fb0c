// The signal guard on POSIX systems: signals by sigaction, and the terminal
// settings it puts back.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "interrupt.hpp"
#include "interrupt_platform.hpp"

namespace interrupt {
namespace {

// Touched from the handler only with async-signal-safe calls.
volatile std::sig_atomic_t terminal_guarded = 0;
int terminal_fd = -1;
termios terminal_saved{};

}  // namespace

bool guard_terminal(int fd) {
  install_handler();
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

namespace platform {

void install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (as nohup does) stays ignored.
    if (sigaction(sig, &action, &previous) == 0 && previous.sa_handler == SIG_IGN)
      sigaction(sig, &previous, nullptr);
  }
}

void restore_terminal_now() {
  if (terminal_guarded != 0) tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
}

void remove_now(const char* path) { unlink(path); }

}  // namespace platform
}  // namespace interrupt
