// What must not outlive a run that a signal ends: raw terminal settings and
// a half-written temporary file. The handler puts the terminal back,
// removes the file, and then lets the signal end the process as usual.
// Every signal that would end the process is guarded, except those that
// report a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS), and except a signal that was ignored when the
// program started, which stays ignored.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

namespace interrupt {

#ifndef _WIN32
// Terminal settings to restore on a signal, and when the run is done with
// the terminal: the one copy of them is kept here.
void guard_terminal(int fd, const termios& saved);
// Puts the guarded settings back and stops guarding them.
void restore_terminal();
void release_terminal();
#endif

// A temporary file to remove if a signal ends the run; the path is copied.
void guard_temporary(const char* path);
void release_temporary();

// Holds the guarded signals back while a file is rewritten in place, so
// that one cannot end the run halfway; signal_arrived tells whether one came
// meanwhile, and release_signals takes any that came (the run then fails
// instead of ending) and lets signals through again.
void hold_signals();
bool signal_arrived();
void release_signals();

}  // namespace interrupt
