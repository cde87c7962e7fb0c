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

// Notes on the rights that a replaced file, shown as name, could not keep.
void tell_lost(const files::LostRights& lost, const std::string& name, const Voice& voice);

// What a run started from the Windows desktop says before its window
// closes, and that a key closes it: for a file dropped, the command that
// ran (with args), in directory when it is not empty.
void tell_desk(desk::Start start, const std::string& directory, std::span<const std::string> args,
               const Voice& voice);

// For an option that asks for the help or the version among others, which
// is a bad option there: where it works.
void answer_bad_option(std::string_view option, const Voice& voice);

// The arguments a run did not use: with -ic or -ip, a note that names them;
// without, a note with the command that was probably meant, whose direction
// is the first file's kind, as its bytes tell, or where they cannot be read,
// its extension's.
void note_unused(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
                 std::optional<advice::Content> kind, const Voice& voice);

// A note for each variable or folder name that the calculator would refuse.
void note_names(const cmdline::Parsed& parsed, const Voice& voice);

// Why the run failed, when the message on standard output does not say it
// (worded by why); for a text whose only fault is characters the
// calculator lacks, the command that converts it with -t.
void explain(const Result& result, std::span<const std::string_view> args,
             const cmdline::Reading& reading, const Voice& voice);

}  // namespace notes
