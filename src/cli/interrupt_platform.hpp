// The few parts of the signal guard that differ between POSIX and Windows;
// the guard itself is written once, in interrupt.cpp. Each is called from
// the signal handler, so each may use only calls that are safe there.
#pragma once

namespace interrupt {

// Installs the handler of interrupt.cpp, once; called before anything is guarded.
void install_handler();

}  // namespace interrupt

namespace interrupt::platform {

// Makes handler run on the signals that end a run.
void install(void (*handler)(int));
// Puts a guarded terminal back, if there is one.
void restore_terminal_now();
// Keeps the directory and a copy of the name, in the form the platform
// removes a file by; false when it cannot (too long). Called outside the
// handler.
bool keep_path(int directory, const char* name);
// Removes the file whose path was kept last.
void remove_kept();

}  // namespace interrupt::platform
