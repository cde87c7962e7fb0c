// The command line: one table of the options, and one reading of the
// arguments by it into the run settings, with the names that were not
// given derived from the ones that were. The help's list of options and the
// page's come from the same table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "names.hpp"
#include "settings.hpp"
#include "shell.hpp"
#include "status.hpp"

namespace cmdline {

inline constexpr std::size_t max_file_spec = names::max_file_spec;
inline constexpr std::size_t max_name = names::max_name;
inline constexpr std::size_t max_short_name = 13;

using LocalCodePage = names::LocalCodePage;

// The options' seen flags, by the names they have always had. Each is set
// once its option is taken; the options that share one exclude each other
// (the models share t_test, -ic and -ip share i_test).
enum class Flag : std::uint8_t {
  i_test,
  o_test,
  d_test,
  v_test,
  f_test,
  p_test,
  t_test,
  u_test,
  l_test,
  nearest_test,
  w_test,
};
inline constexpr std::size_t flag_count = static_cast<std::size_t>(Flag::w_test) + 1;

// Options of which one at most is given: the inputs, the models, and the
// two names of the text's encoding (-t, which turns on -u, gives way to -w).
enum class Group : std::uint8_t { none, input, model, encoding };

// The setting an option fills.
enum class Fills : std::uint8_t {
  filename1,        // the input, and the direction
  filename2,        // the output
  ask_description,  // -d
  varname,
  folname,
  position,
  target,  // the model
  utf8,
  lf_line_ends,
  nearest,      // and utf8
  windows1252,  // and utf8
};

// The directions an option may be given in.
struct Directions {
  bool to_calc = true;
  bool to_pc = true;
};

// One option: the letters after its - or /, and what it does.
struct Option {
  std::string_view letters;
  std::string_view value = {};  // what the help calls its value; empty when it takes none
  Flag flag;
  Fills fills;
  Group group = Group::none;
  Directions directions{};
  // Given in a direction it is not for, it is a bad option where it stands
  // (bad_option), or the command line is refused once it is read (pc_options).
  Status other_direction = Status::pc_options;
  Direction direction = Direction::to_calc;  // the one an input option converts in
  targets target = targets::INVALID;         // the one a model option names
  // It says how the text is read, and may stand between -ic or -ip and its file.
  bool text = false;
  // Its help: the lines after the first are indented under it. A row with
  // none is told with the one before it.
  std::string_view help = {};
};

inline constexpr Option options[] = {
    {.letters = "ic",
     .value = "FILE",
     .flag = Flag::i_test,
     .fills = Fills::filename1,
     .group = Group::input,
     .directions = {.to_calc = true, .to_pc = false},
     .direction = Direction::to_calc,
     .help = "convert the PC text FILE to a calculator text variable"},
    {.letters = "ip",
     .value = "FILE",
     .flag = Flag::i_test,
     .fills = Fills::filename1,
     .group = Group::input,
     .directions = {.to_calc = false, .to_pc = true},
     .direction = Direction::to_pc,
     .help = "convert the calculator text variable FILE to PC text; each text\n"
             "of a group file (.89g, .92g, .9xg, .v2g) to a file of its own"},
    {.letters = "o",
     .value = "FILE",
     .flag = Flag::o_test,
     .fills = Fills::filename2,
     .help = "the output file (default: the variable name with .89t, .92t,\n"
             ".9xt, .v2t or .txt, in the current directory); with -ic, a .89g,\n"
             ".92g, .9xg or .v2g output is a group of every file given; with\n"
             "-ip of a group file, the directory its texts go into"},
    {.letters = "f",
     .value = "FOLDER",
     .flag = Flag::f_test,
     .fills = Fills::folname,
     .directions = {.to_calc = true, .to_pc = false},
     .help = "the variable's folder on the calculator, 1 to 8 characters (main)"},
    {.letters = "v",
     .value = "NAME",
     .flag = Flag::v_test,
     .fills = Fills::varname,
     .directions = {.to_calc = true, .to_pc = false},
     .help = "the variable's name, 1 to 8 characters (default: the input's\n"
             "name up to its first dot)"},
    {.letters = "p",
     .value = "POSITION",
     .flag = Flag::p_test,
     .fills = Fills::position,
     .directions = {.to_calc = true, .to_pc = false},
     .help = "the cursor position stored with the text, 1 to 65510 (1)"},
    {.letters = "8",
     .flag = Flag::t_test,
     .fills = Fills::target,
     .group = Group::model,
     .target = targets::TI89,
     .help = "the model: TI-89 and TI-89 Titanium (the default), TI-92,\n"
             "TI-92 Plus, Voyage 200"},
    {.letters = "9",
     .flag = Flag::t_test,
     .fills = Fills::target,
     .group = Group::model,
     .target = targets::TI92},
    {.letters = "P",
     .flag = Flag::t_test,
     .fills = Fills::target,
     .group = Group::model,
     .target = targets::TI92P},
    {.letters = "V",
     .flag = Flag::t_test,
     .fills = Fills::target,
     .group = Group::model,
     .target = targets::V200},
    {.letters = "d",
     .flag = Flag::d_test,
     .fills = Fills::ask_description,
     .directions = {.to_calc = true, .to_pc = false},
     .help = "type the 40-character description at the console"},
    {.letters = "u",
     .flag = Flag::u_test,
     .fills = Fills::utf8,
     .group = Group::encoding,
     .text = true,
     .help = "the PC text is UTF-8 (or UTF-16 with a byte-order mark), converted\n"
             "to and from the calculator's set"},
    // A text read as Windows-1252 goes back to the PC as UTF-8 or as bytes.
    {.letters = "w",
     .flag = Flag::w_test,
     .fills = Fills::windows1252,
     .group = Group::encoding,
     .directions = {.to_calc = true, .to_pc = false},
     .other_direction = Status::bad_option,
     .text = true,
     .help = "with -ic, the PC text is Windows-1252 (Notepad's ANSI in Western\n"
             "Europe), converted as -u converts"},
    {.letters = "l",
     .flag = Flag::l_test,
     .fills = Fills::lf_line_ends,
     .text = true,
     .help = "the PC text's lines end in LF alone (Linux, macOS), not CR LF"},
    {.letters = "t",
     .flag = Flag::nearest_test,
     .fills = Fills::nearest,
     .text = true,
     .help = "replace characters the calculator lacks by the nearest ones\n"
             "(implies -u, unless -w)"},
};

// Whether an option makes the names UTF-8: -u, and -t and -w, which turn it on.
constexpr bool names_are_utf8(const Option& option) {
  return option.fills == Fills::utf8 || option.fills == Fills::nearest ||
         option.fills == Fills::windows1252;
}

// The row an argument names: - or / and an option's letters; nothing for
// any other argument.
const Option* option_named(std::string_view arg);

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
struct Argument {
  Role role = Role::passed_over;
  // The row an option names (none for one that names none), or the option
  // whose value a value or the file is.
  const Option* option = nullptr;
};
struct Reading {
  std::vector<Argument> arguments;       // one for each
  std::optional<std::size_t> utf8_at;    // the first -u, -t or -w: names are UTF-8 under it
  std::optional<std::size_t> output_at;  // the first -o
  // Where the option that set each seen flag stands, up to the first
  // option refused.
  std::array<std::optional<std::size_t>, flag_count> seen;
  // The first option refused from the left, and where the reading refused
  // it: where it stands, or for a -w before -ip where the -ip stands.
  std::optional<OptionProblem> refused;
  std::size_t refused_where = 0;
  // An option that takes a value and ends the command line without one.
  std::optional<std::size_t> without_value;

  [[nodiscard]] std::vector<Role> roles() const;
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

// Whether an argument looks like a request for the help: help, h or ?
// after a leading -, -- or / or none, or a word one edit from help
// (--hepl, -halp), in any case.
bool asks_for_help(std::string_view arg);

// A variable of a group written with -ic: its file and its name
// (calculator bytes).
struct GroupMember {
  std::string file;
  std::string varname;
};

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
  // With -ic and an output whose extension is a group's (.89g, .92g, .9xg,
  // .v2g, in any case): every variable of the group, the input's first and
  // then each file the command line passes over, which are no longer passed
  // over; empty otherwise. The settings name the first.
  std::vector<GroupMember> group;
  // A name of the group is not the one -ic would give its file alone.
  bool group_renamed = false;
};

// Reads the arguments after the program name. input_readable tells whether
// the input named by -ic or -ip opens; it is asked as soon as the reading
// comes to it, so a missing input is reported before anything to its
// right. File specs keep their spelling; without -u the variable and folder
// names are their bytes in the local code page, refused when they have
// none, and the limits count those bytes. Pure: everything it learns of the
// disk comes from input_readable, so it may be run again and again.
Parsed parse(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable,
             const LocalCodePage& local = {});

// Where -u, or -t which turns it on, or -w stands among the arguments, as
// read where no file is named like an option: nothing when none is given.
std::optional<std::size_t> utf8_option_at(std::span<const std::string_view> args);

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

// The help's lines for the options, in the table's order: each option with
// its value and its help, the models on one line.
std::string options_help();
// The options for -ic alone, as the help lists them: "-f, -v, ... and -w".
std::string options_for_calc_only();

}  // namespace cmdline
