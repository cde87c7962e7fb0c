// The help and the version, asked for on standard output; the notes of
// what the program was given live in notes.hpp.
#pragma once

#include "voice.hpp"

namespace help {

// The complete help, for -h or --help alone (/? on Windows).
void print_help(const Voice& voice);

// The line with the version, for --version alone.
void print_version(const Voice& voice);

}  // namespace help
