// The command line: options read from left to right into the run settings,
// the names that were not given derived from the ones that were.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings.hpp"
#include "shell.hpp"
#include "status.hpp"

namespace cmdline {

inline constexpr std::size_t max_file_spec = 78;
inline constexpr std::size_t max_name = varfile::name_field_size;
inline constexpr std::size_t max_short_name = 13;

// How a name given without -u is spelled in bytes. Where the command line
// arrives as bytes (POSIX) a name is its bytes, and this is empty. Where it
// arrives as UTF-16 (Windows) it is kept as UTF-8, and without -u a name
// stands for its bytes in the ANSI code page, as it always did there: this
// gives the exact bytes of one character, nothing when it has none.
using LocalCodePage = std::function<std::optional<std::string>(char32_t)>;

// What a command line asks for: a run, or, standing alone, the help (-h,
// --help, /? in cmd) or the version (--version).
enum class Asked : std::uint8_t { run, help, version };

// What each argument is, read once from the left: everything else about the
// command line is answered from this.
enum class Role : std::uint8_t {
  option,       // begins with - or /, whether or not it names an option
  value,        // the argument after an option that takes one
  file,         // the input: the file of the first -ic or -ip
  passed_over,  // neither: one file a run, so it goes unused
};
struct Reading {
  std::vector<Role> roles;               // one for each argument
  std::optional<std::size_t> utf8_at;    // the first -u, -t or -w: names are UTF-8 under it
  std::optional<std::size_t> output_at;  // the first -o
};

// Reads what each argument is. Options that take a value take the next
// argument; -u, -l, -t and -w may stand between -ic or -ip and its file, and
// each is the option unless input_readable finds a file of that name there
// (asked of the first -ic or -ip only, whose file is the input).
Reading read(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable);

Asked asked(const Reading& reading, std::span<const std::string_view> args, shell::Shell shell);
// The same, for arguments where no file is named like an option.
Asked asked(std::span<const std::string_view> args, shell::Shell shell);

struct Parsed {
  Result result;      // the first failure from the left, or ok
  Settings settings;  // complete when the result is ok
  // The command line is sound but for, perhaps, an input that does not
  // open: settings.filename2 names the output the run would write.
  bool output_known = false;
  // Arguments that are neither options nor their values, as far as the
  // command line was read: one file a run, so the rest go unused.
  std::vector<std::string> passed_over;
  std::vector<std::size_t> passed_over_at;  // where each of them stands in the arguments
  // The variable and folder names as typed (UTF-8 on Windows), or as
  // derived from the input's spelling: the notes show them so.
  std::string typed_varname;
  std::string typed_folname;
  Reading reading;  // what each argument is, past any failure
};

// Reads the arguments after the program name. input_readable tells whether
// the input named by -ic or -ip opens; it is asked as soon as the option is
// read, so a missing input is reported before anything to its right. File
// specs keep their spelling; without -u the variable and folder names are
// their bytes in the local code page, refused when they have none, and the
// limits count those bytes.
Parsed parse(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable,
             const LocalCodePage& local = {});

// Where -u, or -t which turns it on, or -w stands among the arguments, as
// read where no file is named like an option: nothing when none is given.
std::optional<std::size_t> utf8_option_at(std::span<const std::string_view> args);

// Whether the calculator takes a variable or folder name (its calculator
// bytes): letters, among them the Greek and accented ones of its character
// set, digits and _, the first not a digit. The file format holds any name.
bool calculator_takes_name(std::string_view name);

// A name the calculator takes, made from one it may refuse: the bytes a
// name may not hold dropped, n put before a leading digit, "notes" when
// nothing is left, cut at 8 bytes. A name it takes comes back unchanged.
std::string name_the_calculator_takes(std::string_view name);

// A file name that fits a file spec: a longer one with the part before its
// extension cut (between characters under -u, where they are counted),
// so that the variable name, taken from its start, stays the same.
std::string name_that_fits(std::string_view name, bool utf8);

// The file a file spec names: its last component, after its last '\\',
// ':' or '/'. The variable and output names are derived from it.
std::string_view base_name(std::string_view spec);

// The file name shown in the "Converting from" line: at most 13 characters,
// of UTF-8 with utf8, else of the local code page's bytes.
std::string_view short_name(std::string_view spec, bool utf8 = false,
                            const LocalCodePage& local = {});

// The bytes an argument is echoed as in a message or a note: itself, or
// without -u its bytes in the local code page, '?' for a character that has
// none there.
std::string echoed(std::string_view arg, bool utf8, const LocalCodePage& local);

// The output that the first -o names, past any failure: nothing when there
// is none, empty when it is the last argument.
std::optional<std::string> output_named(const Reading& reading,
                                        std::span<const std::string_view> args);
// The same, for arguments where no file is named like an option.
std::optional<std::string> output_named(std::span<const std::string_view> args);

}  // namespace cmdline
