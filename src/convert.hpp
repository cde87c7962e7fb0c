// The two conversions of a run, between the files named in the settings.
// Each prints its progress and returns the run's exit status.
#pragma once

#include "settings.hpp"

// PC text to a calculator text variable file.
Status tocalc(const Settings& settings);

// A calculator text variable file to PC text.
Status totxt(const Settings& settings);
