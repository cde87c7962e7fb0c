#include "interrupt.hpp"

#include <csignal>
#include <cstring>
#include <initializer_list>

#ifndef _WIN32
#include <pthread.h>
#include <unistd.h>
#else
#include <windows.h>

#include <cstdio>
#endif

namespace interrupt {
namespace {

// Only this state is touched from the handler, and only with
// async-signal-safe calls.
volatile std::sig_atomic_t terminal_guarded = 0;
volatile std::sig_atomic_t temporary_guarded = 0;
char temporary_path[4096];
#ifdef _WIN32
wchar_t temporary_wide[4096];  // the same path for _wremove: file names are UTF-8 inside
#endif
#ifndef _WIN32
int terminal_fd = -1;
termios terminal_saved{};
#endif

extern "C" void on_signal(int sig) {
#ifndef _WIN32
  if (terminal_guarded != 0) tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
  if (temporary_guarded != 0) unlink(temporary_path);
#else
  if (temporary_guarded != 0) _wremove(temporary_wide);
#endif
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

#ifndef _WIN32
// The signals whose default action ends the process, and which come from
// outside it. SIGPIPE and SIGXFSZ are ignored from the start, so that a
// write fails instead.
sigset_t terminating() {
  constexpr int named[] = {
      SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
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
#endif

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifndef _WIN32
  const sigset_t all = terminating();
  sigemptyset(&guarded);
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = all;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&all, sig) != 1) continue;
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (as nohup does) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &action, nullptr) == 0) sigaddset(&guarded, sig);
  }
#else
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
#endif
}

}  // namespace

#ifndef _WIN32
void guard_terminal(int fd, const termios& saved) {
  install_once();
  terminal_guarded = 0;
  terminal_fd = fd;
  terminal_saved = saved;
  terminal_guarded = 1;
}

void restore_terminal() {
  if (terminal_guarded == 0) return;
  tcsetattr(terminal_fd, TCSANOW, &terminal_saved);
  terminal_guarded = 0;
}

void release_terminal() { terminal_guarded = 0; }
#endif

void guard_temporary(const char* path) {
  install_once();
  temporary_guarded = 0;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof temporary_path) return;  // too long to remember; nothing guarded
  std::memcpy(temporary_path, path, length + 1);
#ifdef _WIN32
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, temporary_wide, 4096) == 0) return;
#endif
  temporary_guarded = 1;
}

void release_temporary() { temporary_guarded = 0; }

#ifndef _WIN32
void hold_signals() {
  install_once();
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
#else
// Windows delivers no signal in the middle of a write that could be held back.
void hold_signals() {}
bool signal_arrived() { return false; }
void release_signals() {}
#endif

}  // namespace interrupt
