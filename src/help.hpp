// What the program tells people on standard error: the help, why a run
// failed when its message does not say, and notes on what it was given.
// None of it changes standard output or the status.
#pragma once

#include <span>
#include <string_view>

#include "cmdline.hpp"
#include "report.hpp"
#include "settings.hpp"

namespace help {

// The complete help, for -h and --help.
void print_help();

// For a bad option that people type to ask for help or the version: the
// help, or the line with the version.
void answer_bad_option(std::string_view option);

// The arguments a run did not use: with -ic or -ip, a note that names them;
// without, a note with the command that was probably meant.
void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed);

// A note for each variable or folder name that the calculator would refuse.
void note_names(const Settings& settings);

// Why the run failed, when the message on standard output does not say it.
void explain(const Result& result);

}  // namespace help
