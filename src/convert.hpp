// The two conversions of a run, between the files named in the settings.
// Each prints its progress and returns the run's exit status.
#pragma once

#include "files.hpp"
#include "settings.hpp"

// PC text to a calculator text variable file, from the input the command
// line opened to the output it named.
Status tocalc(const Settings& settings, files::InputFile& input, files::OutputTarget& target);

// A calculator text variable file to PC text.
Status totxt(const Settings& settings, files::InputFile& input, files::OutputTarget& target);
