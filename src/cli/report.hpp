// The one place that prints a failure: main hands it the result of a run.
#pragma once

#include "status.hpp"
#include "voice.hpp"

// Prints the message of a failed result on standard output (nothing for
// success) and returns its status; a name in it is spelled as the voice
// spells it.
Status report(const Result& result, const Voice& voice);
