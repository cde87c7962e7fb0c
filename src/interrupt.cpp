#include "interrupt.hpp"

#include <csignal>
#include <cstring>
#include <initializer_list>

#ifndef _WIN32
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

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifndef _WIN32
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

}  // namespace interrupt
