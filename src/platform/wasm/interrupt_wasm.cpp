// The page has no signals and no terminal: a run goes from its start to
// its end, and the directory it changed is handed back only then.
#include "interrupt.hpp"

namespace interrupt {

bool guard_terminal(int /*fd*/) { return false; }
void restore_terminal() {}
void release_terminal() {}
void guard_temporary(int /*directory*/, const char* /*name*/) {}
void release_temporary() {}
void hold_signals() {}
bool signal_arrived() { return false; }
void release_signals() {}
void deliver_signals() {}

}  // namespace interrupt
