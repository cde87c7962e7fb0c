// What must not outlive a run that a signal ends: raw terminal settings and
// a half-written temporary file. The handler puts the terminal back,
// removes the file, and then lets the signal end the process as usual.
// Every signal that would end the process is guarded, except those that
// report a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS), and except a signal that was ignored when the
// program started, which stays ignored.
#pragma once

namespace interrupt {

// Saves the settings of the terminal fd, to be put back on a signal and
// when the run is done with the terminal: the one copy of them is kept
// here. False when fd is no terminal whose settings can be read; then
// nothing is guarded. POSIX only: the Windows console keeps no mode to put
// back.
bool guard_terminal(int fd);
// Puts the guarded settings back and stops guarding them.
void restore_terminal();
// Stops guarding the settings without putting them back.
void release_terminal();

// A temporary file to remove if a signal ends the run: its name within the
// directory open as directory (on Windows -1, and the name is its full
// path). The name is copied; the directory must stay open while guarded.
void guard_temporary(int directory, const char* name);
void release_temporary();

// Holds the guarded signals back while a file is rewritten in place, so
// that one cannot end the run halfway; signal_arrived tells whether one came
// meanwhile, and release_signals takes any that came (the run then fails
// instead of ending) and lets signals through again.
void hold_signals();
bool signal_arrived();
void release_signals();
// Lets held signals through as they are: one that came meanwhile then acts
// at once, as though it had come a moment later.
void deliver_signals();

}  // namespace interrupt
