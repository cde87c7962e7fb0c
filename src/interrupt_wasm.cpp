// The page has no signals: a run goes from its start to its end, and the
// directory it changed is handed back only then.
#include "interrupt.hpp"

namespace interrupt {

void guard_temporary(const char* /*path*/) {}
void release_temporary() {}
void hold_signals() {}
bool signal_arrived() { return false; }
void release_signals() {}

}  // namespace interrupt
