// Names: the variable and folder names the calculator takes and stores,
// and the file specs they come from. A name on the command line is spelled
// in one of two ways: under -u as UTF-8, converted to the calculator's
// characters; without it as bytes, which the calculator stores as they are
// (on Windows, where the command line arrives as UTF-16 and is kept as
// UTF-8, the bytes of the local code page). Pure functions over memory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "status.hpp"
#include "varfile.hpp"

namespace names {

inline constexpr std::size_t max_file_spec = 78;
inline constexpr std::size_t max_name = varfile::name_field_size;

// How a name given without -u is spelled in bytes. Where the command line
// arrives as bytes (POSIX) a name is its bytes, and this is empty. Where it
// arrives as UTF-16 (Windows) it is kept as UTF-8, and without -u a name
// stands for its bytes in the ANSI code page, as it always did there: this
// gives the exact bytes of one character, nothing when it has none.
using LocalCodePage = std::function<std::optional<std::string>(char32_t)>;

// Whether the calculator takes a variable or folder name (its calculator
// bytes): letters, among them the Greek and accented ones of its character
// set, digits and _, the first not a digit. The file format holds any name.
bool calculator_takes_name(std::string_view calculator_bytes);

// A name the calculator takes, made from one it may refuse, spelled as the
// name was: under utf8 a UTF-8 name, whose characters the calculator's set
// holds as letters, digits or _ are kept (Greek and accented letters
// among them) and the rest dropped; otherwise its bytes (with a local code
// page, its characters whose bytes there are all such). n is put before a
// leading digit, "notes" stands for nothing left, and it is cut at 8
// calculator characters. A name the calculator takes comes back unchanged;
// what comes back, given with -v in the same spelling, is stored as a name
// it takes.
std::string name_the_calculator_takes(std::string_view name, bool utf8 = false,
                                      const LocalCodePage& local = {});

// A name given with -v or -f as the calculator stores it: 1 to 8 bytes,
// converted from UTF-8 under utf8, or the local code page's exact bytes.
// When it cannot be stored, bytes is empty and why says what stops it.
struct Stored {
  std::optional<std::string> bytes;
  NameProblem::Cause why = NameProblem::Cause::empty;
};
Stored stored(std::string_view typed, bool utf8, const LocalCodePage& local = {});

// The variable named after a file spec: its base name up to the first '.',
// at most 8 characters, in the case it was typed. Converting to the PC only
// the output's name comes of it, so any character will do.
struct Derived {
  std::string calculator;  // what the variable is called on the calculator
  std::string pc;          // how the PC spells it, for the output file's name
};
struct DerivedOrWhy {
  std::optional<Derived> name;
  NameProblem::Cause why = NameProblem::Cause::empty;  // when there is none
};
DerivedOrWhy derived(std::string_view spec, bool utf8, bool to_pc, const LocalCodePage& local = {});

// The last component of a file spec, after its last '\\', ':' or '/'.
std::string_view base_name(std::string_view spec);

// Whether a file spec fits its 78: characters under utf8, else bytes (those
// of the local code page where one is given).
bool spec_fits(std::string_view spec, bool utf8, const LocalCodePage& local = {});

// A file name that fits a file spec: a longer one with the part before its
// extension cut (between characters under -u, where they are counted),
// so that the variable name, taken from its start, stays the same.
std::string name_that_fits(std::string_view name, bool utf8);

// The bytes that the first count characters of a UTF-8 name take, counted
// as the calculator counts them: a letter and a mark that composes with it
// (e and U+0301, x or y with an overline) are one, and a byte that is not
// UTF-8 is one of its own. A character is never cut.
std::size_t character_prefix(std::string_view text, std::size_t count);

// The first characters of a UTF-8 name that take at most max_bytes bytes in
// the local code page.
struct LocalPrefix {
  std::size_t pc_bytes = 0;  // of the UTF-8 spelling
  std::string local;         // their bytes, '?' for a character without any
  bool exact = true;         // every character has its own bytes
};
LocalPrefix local_prefix(std::string_view utf8, std::size_t max_bytes, const LocalCodePage& local);

}  // namespace names
