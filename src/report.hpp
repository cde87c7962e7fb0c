// The one place that prints a failure: main hands it the result of a run.
#pragma once

#include "status.hpp"

// Prints the message of a failed result on standard output (nothing for
// success) and returns its status.
Status report(const Result& result);
