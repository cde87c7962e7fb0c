// What to do next, after a run that failed or converted with a note: the
// fixes, best first. Each fix is an edit of the command line, and before
// it is given it is tried: read as mirvex reads a command line and
// converted in memory by the conversion mirvex runs, on the same bytes, it
// converts. A fix that fails is never given. --help is the one fix that is
// no conversion. The command line's notes, a dropped file and the page all
// draw on these fixes. Pure: the files it may ask about are asked of the
// caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset.hpp"
#include "cmdline.hpp"
#include "encodings.hpp"
#include "note.hpp"
#include "settings.hpp"
#include "status.hpp"

namespace advisor {

// What a fix does first and foremost; the words of its note follow it.
enum class Kind : std::uint8_t {
  help,           // --help: asked for, or a command line with no input
  direction,      // -ic or -ip for the file, by its bytes
  without,        // the command line without an option it refused
  utf8,           // the text read as UTF-8 (or UTF-16 by its mark): -u
  windows1252,    // the text read as Windows-1252: -w
  line_ends,      // lines that end in LF alone kept: -l
  nearest,        // characters the calculator lacks replaced: -t
  variable_name,  // a variable name the calculator takes: -v
  folder_name,    // a folder name the calculator takes: -f
  fits,           // a file spec cut to fit
};

// One change of the command line.
struct Edit {
  enum class Action : std::uint8_t { add, remove, replace };
  Action action = Action::add;
  std::string option;  // as it stands in the arguments, "-w" or "/w"; a file spec for -ic or -ip
  std::string value;   // the value given with it (-v's name), if any
  std::string was;     // for replace: the option or value it takes the place of
  bool operator==(const Edit&) const = default;
};

// What a fix changes, as data.
struct Change {
  // The text read in another encoding than the command line gave: UTF-8
  // (UTF-16 by its mark reads the same way) or Windows-1252.
  std::optional<encodings::PcEncoding> read_as;
  bool lines_kept = false;  // -l: lines that end in LF alone stay lines
  // -t: how many characters are replaced, and each one with what it becomes.
  std::size_t replaced = 0;
  std::vector<charset::Replacement> replacements;
  std::string name;                    // the variable or folder name given, as typed
  std::string spec;                    // a file spec cut to fit
  bool renames_input = false;          // that spec is the input's: the file is put under it
  std::optional<Direction> direction;  // -ic or -ip given for the file
  std::vector<std::string> without;    // options left out
};

struct Fix {
  Kind kind = Kind::help;
  std::vector<Edit> edits;
  std::vector<std::string> args;  // the command line it makes, without the program's name
  Change change;
  // For a run that converted: the notes this fix answers.
  std::vector<notes::Topic> answers;
  [[nodiscard]] bool changes_characters() const { return change.replaced > 0; }
};

// What the advisor is told of a run.
struct Run {
  std::span<const std::string_view> args;   // the command line as given
  const cmdline::Parsed* parsed = nullptr;  // as it was read
  const Result* result = nullptr;           // the run's outcome
  std::vector<notes::Topic> noted;          // of a run that converted: the notes it told
  // The file the run read, as the arguments spell it: the input, or for a
  // command line without -ic and -ip the first file that opens; empty when
  // none. Its bytes as far as a conversion reads them
  // (conversion::most_input_needed), or nothing where they are not kept (a
  // conversion to PC text, which nothing in a file refuses).
  std::string bytes_of;
  std::optional<std::span<const std::uint8_t>> bytes;
  // Whether a file of another name opens for reading, as the command line's
  // reading asks (a file named like an option, another input).
  std::function<bool(const std::string&)> readable;
  cmdline::LocalCodePage local;
  // The input may be put under another name (the page): a spec cut to fit
  // then names it.
  bool renames_input = false;
};

struct Advice {
  std::vector<Fix> fixes;  // best first: help, then those that change no character
  // The input's bytes look like a text; false for a picture, say, which
  // gets no fix that reads or replaces characters.
  bool text = true;
};

Advice advise(const Run& run);

}  // namespace advisor
