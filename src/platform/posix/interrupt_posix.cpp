// The signal guard on POSIX systems: the signals that end a process, the
// terminal settings it puts back, and signals held back during a rewrite.
#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "interrupt.hpp"
#include "interrupt_platform.hpp"

namespace interrupt {
namespace {

// Touched from the handler only with async-signal-safe calls.
volatile std::sig_atomic_t terminal_guarded = 0;
int terminal_fd = -1;
termios terminal_saved{};
char kept_path[4096];
int kept_directory = AT_FDCWD;

// The signals whose default action ends the process, and which come from
// outside it, and SIGABRT, which abort() raises as well. SIGPIPE and SIGXFSZ
// are ignored from the start, so that a write fails instead.
sigset_t terminating() {
  constexpr int named[] = {
      SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGALRM, SIGUSR1,
      SIGUSR2,   SIGABRT, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGLOST
      SIGLOST,
#endif
  };
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : named) sigaddset(&set, sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  return set;
}

sigset_t guarded;    // the signals given the handler; written before any arrives
sigset_t held_from;  // the signal mask before hold_signals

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

void hold_signals() {
  install_handler();
  pthread_sigmask(SIG_BLOCK, &guarded, &held_from);
}

bool signal_arrived() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&guarded, sig) == 1 && sigismember(&pending, sig) == 1) return true;
  return false;
}

void release_signals() {
  // What arrived is taken here; the run reports its failure instead.
  sigset_t pending;
  while (sigpending(&pending) == 0) {
    sigset_t arrived;
    sigemptyset(&arrived);
    bool any = false;
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&guarded, sig) == 1 && sigismember(&pending, sig) == 1) {
        sigaddset(&arrived, sig);
        any = true;
      }
    }
    int taken = 0;
    if (!any || sigwait(&arrived, &taken) != 0) break;
  }
  pthread_sigmask(SIG_SETMASK, &held_from, nullptr);
}

void deliver_signals() { pthread_sigmask(SIG_SETMASK, &held_from, nullptr); }

namespace platform {

void install(void (*handler)(int)) {
  const sigset_t all = terminating();
  sigemptyset(&guarded);
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = all;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&all, sig) != 1) continue;
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (as nohup does) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &action, nullptr) == 0) sigaddset(&guarded, sig);
  }
}

void restore_terminal_now() {
  if (terminal_guarded != 0) tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
}

bool keep_path(int directory, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= sizeof kept_path) return false;
  std::memcpy(kept_path, name, length + 1);
  kept_directory = directory;
  return true;
}

// Through the directory's descriptor, wherever the directory went.
void remove_kept() { unlinkat(kept_directory, kept_path, 0); }

}  // namespace platform
}  // namespace interrupt
