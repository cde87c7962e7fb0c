// The two conversions of a run, between the files named in the settings.
// Each prints its progress and hands back the run's result; a failure's
// message is left to the caller.
#pragma once

#include "report.hpp"
#include "settings.hpp"

// PC text to a calculator text variable file.
Result tocalc(const Settings& settings);

// A calculator text variable file to PC text.
Result totxt(const Settings& settings);
