// What must not outlive a run that a signal ends: raw terminal settings and
// a half-written temporary file. The handler puts the terminal back,
// removes the file, and then lets the signal end the process as usual.
#pragma once

#if !defined(_WIN32) && !defined(__wasi__)
#include <termios.h>
#endif

namespace interrupt {

#if !defined(_WIN32) && !defined(__wasi__)
// Terminal settings to restore on SIGINT, SIGTERM, SIGHUP or SIGQUIT, and
// when the run is done with the terminal: the one copy of them is kept here.
void guard_terminal(int fd, const termios& saved);
// Puts the guarded settings back and stops guarding them.
void restore_terminal();
void release_terminal();
#endif

// A temporary file to remove if a signal ends the run; the path is copied.
void guard_temporary(const char* path);
void release_temporary();

}  // namespace interrupt
