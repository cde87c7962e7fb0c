// The notes of a run told: each record's line on standard error, through
// the run's voice, worded from the record alone, so that a caller reading
// the records (the page) and a person reading the line are told the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "advice.hpp"
#include "advisor.hpp"
#include "cmdline.hpp"
#include "desk.hpp"
#include "note.hpp"
#include "status.hpp"

class Voice;
namespace files {
struct LostRights;
}

namespace notes {

// The note's line, without "mirvex: note: " and the line end.
std::string text(const Note& note);

// Writes the note's line on standard error through the run's voice, and
// keeps the record where the platform keeps a run's records; the notes
// found, one after the other.
void tell(const Note& note, const Voice& voice);
void tell(const Found& found, const Voice& voice);

// Why a run failed, when its message on standard output does not say: a
// file that could not be read or written, or a name refused. The line
// without "mirvex: " and the line end; nothing for any other result. A
// path is shown safely.
std::optional<std::string> why(const Result& result);
// Writes that line, if any, on standard error through the run's voice.
void tell_why(const Result& result, const Voice& voice);

// The characters that -t replaced, each with what it became (a curly
// quotation mark and the straight one, one half and 1/2), an arrow between.
std::string replacements(std::span<const charset::Replacement> replaced);

// Notes on the rights that a replaced file, shown as name, could not keep.
void tell_lost(const files::LostRights& lost, const std::string& name, const Voice& voice);

// What a run started from the Windows desktop says before its window
// closes, and that a key closes it: for a file dropped, every character
// that -t replaced and what it became, and the command that ran (with
// args), in directory when it is not empty.
void tell_desk(desk::Start start, const std::string& directory, std::span<const std::string> args,
               std::span<const charset::Replacement> replaced, const Voice& voice);

// Whether an option asks for the help or the version, standing alone.
bool asks_alone(std::string_view option);

// For an option that asks for the help or the version among others, which
// is a bad option there: where it works.
void answer_bad_option(std::string_view option, const Voice& voice);

// With -ic or -ip, a note that names the arguments the run did not use.
void note_unused(const cmdline::Parsed& parsed, const Voice& voice);

// A note for each variable or folder name that the calculator would refuse.
Found name_notes(const cmdline::Parsed& parsed);

// The note that says which argument keeps a command from being typed, in
// place of the command; nothing for a command that can be typed.
std::optional<Note> untypable(const shell::Typed& typed, std::span<const std::string> args);

// The line of a fix that the advisor found, after a failure, with its
// command as people type it.
std::string fix_text(const advisor::Fix& fix, const std::string& command);
// Why an option was refused, where the reason is the next step: an option
// given twice, two that name the model, the file or the text's encoding,
// -w with -ip (args: the command line it was refused in). Nothing for the
// others, whose next step is the help.
std::optional<std::string> reason(const OptionProblem& refused,
                                  std::span<const std::string_view> args);

// The line for a failure that no fix mends, and for an input that does not
// look like a text.
std::string no_fix();
std::string not_a_text();

}  // namespace notes
