// What the program tells people: the help and the version, asked for on
// standard output; and what it decides to note of what it was given, which
// the notes room words and prints (notes.hpp), changing neither standard
// output nor the status.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "advice.hpp"
#include "cmdline.hpp"
#include "report.hpp"
#include "settings.hpp"
#include "voice.hpp"

namespace help {

// The complete help, for -h or --help alone (/? on Windows).
void print_help(const Voice& voice);

// The line with the version, for --version alone.
void print_version(const Voice& voice);

// For an option that asks for the help or the version among others, which
// is a bad option there: where it works.
void answer_bad_option(std::string_view option, const Voice& voice);

// The arguments a run did not use: with -ic or -ip, a note that names them;
// without, a note with the command that was probably meant, whose direction
// is the first file's kind, as its bytes tell, or where they cannot be read,
// its extension's.
void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 std::optional<advice::Kind> kind, const Voice& voice);

// A note for each variable or folder name that the calculator would refuse.
void note_names(const cmdline::Parsed& parsed, const Voice& voice);

// Why the run failed, when the message on standard output does not say it
// (worded by notes::why); for a text whose only fault is characters the
// calculator lacks, the command that converts it with -t.
void explain(const Result& result, std::span<const std::string_view> args,
             const cmdline::Reading& reading, const Voice& voice);

}  // namespace help
