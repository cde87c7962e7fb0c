// What the program prints, shared by the black-box tests: the banner, the
// usage text, the progress lines and the messages, byte for byte.
#pragma once

#include <string>

#include "run_program.hpp"
#include "varfile.hpp"

namespace testing_support::cli {

inline const std::string banner = "TI <--> PC text conversion v1.5 by the Mirvex developers\n";
inline const std::string usage =
    "This program will convert between PC text file and TI text variables.\n"
    "Usage:\n"
    " mirvex -i[c,p] <inputfile> [-o filespec] [-p position] [-v variable] [-d]\n"
    "  -i[c,p] <inputfile>    Convert to Calc format -ic, Convert to Pc format -ip\n"
    "  -o <ouputfile>         specify output file\n"
    "  -f <folder name>       folder of variable on calc\n"
    "  -v <variable name>     name of variable on calc\n"
    "  -p <position>          specify cursor position in variable on calc\n"
    "  -8                     targets TI-89 <default>\n"
    "  -9                     targets TI-92\n"
    "  -P                     targets TI-92 Plus\n"
    "  -d                     prompts for a description\n";
// The progress of -ic and of -ip up to the writing of their file, and whole.
inline const std::string to_calc_before_writing =
    "  Files opened\n  Determined length of text\n  Wrote header\n  Copyed text\n";
inline const std::string to_pc_before_writing =
    "  Files opened\n  Moved to start of text\n  Dumping text to file\n";
inline const std::string to_calc_progress = to_calc_before_writing + "  Done";
inline const std::string to_pc_progress = to_pc_before_writing + "  Done\n";
inline const std::string question = "output file already exists, overwrite? (y/n):";
inline const std::string notes = "Hello\r\nWorld\r\n";
inline const std::string converting_notes = banner + "Converting from notes.txt to notes.89t\n";

// The variable file that notes.txt becomes, as the program under test writes it.
inline std::string notes_variable() {
  TempDir dir;
  dir.write("notes.txt", notes);
  if (run_mirvex({"-ic", "notes.txt"}, "", dir.path()).status != 0) return {};
  return dir.read("notes.89t");
}

inline std::string bad_option(const std::string& arg) { return "  Bad Option: " + arg + "\n"; }

// How the notes tell a text in a Windows code page to become UTF-8: iconv
// on POSIX, Notepad on Windows, then -t.
inline std::string windows_text_route() {
  return testing_windows()
             ? "saved first as UTF-8 (in Notepad: Save as, Encoding UTF-8), then converted with -t"
             : "converted first with iconv -f CP1252 -t UTF-8, then with -t";
}

// The banner and the line that names the input and the output.
inline std::string converting(const std::string& from, const std::string& to) {
  return banner + "Converting from " + from + " to " + to + "\n";
}

// The calculator text of a variable file, from the first line mark to the
// text's terminating zero.
inline std::string text_of(const std::string& file) {
  const std::size_t start = varfile::text_offset;
  return file.substr(start, file.size() - varfile::trailer_size - start);
}
inline const std::string not_found = "  input file not found\n";
inline const std::string create_error = "  error creating output file\n";
inline const std::string bad_position = "  Bad position (must be between 1 and 65510)\n";
inline const std::string pc_options =
    "  Options invalid when converting to PC text file: -d, -p, -f, and -v\n";

}  // namespace testing_support::cli
