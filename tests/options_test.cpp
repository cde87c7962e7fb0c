// The table of the options, walked row by row: each is taken once and
// refused twice, fills its setting, excludes the rest of its group, keeps
// to its directions and has its help; and why a refused option was refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.hpp"

namespace {

using cmdline::Fills;
using cmdline::Option;
using Cause = OptionProblem::Cause;

// Every file opens but those named like options.
bool any_file(const std::string& name) { return !name.starts_with('-') && !name.starts_with('/'); }

cmdline::Parsed parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return cmdline::parse(views, any_file);
}

// Values that the checks of the options that take one take.
const struct {
  Fills fills;
  std::string_view value;
} values[] = {
    {Fills::filename1, "n.txt"}, {Fills::filename2, "out.89t"}, {Fills::varname, "memo"},
    {Fills::folname, "work"},    {Fills::position, "7"},
};

// The option as typed, with its value.
std::vector<std::string> given(const Option& option, char prefix) {
  std::vector<std::string> args{std::string(1, prefix).append(option.letters)};
  for (const auto& [fills, value] : values)
    if (fills == option.fills) args.emplace_back(value);
  EXPECT_EQ(args.size(), option.value.empty() ? 1u : 2u);
  return args;
}

// A command line that converts, with the option in it: after an input of
// the direction it is for, or as the input itself.
std::vector<std::string> with_input(const std::vector<std::string>& option_args,
                                    const Option& option) {
  if (option.group == cmdline::Group::input) return option_args;
  std::vector<std::string> args = option.directions.to_calc
                                      ? std::vector<std::string>{"-ic", "n.txt"}
                                      : std::vector<std::string>{"-ip", "v.89t"};
  args.insert(args.end(), option_args.begin(), option_args.end());
  return args;
}

// The setting the option fills, as the parse left it.
void expect_filled(const Option& option, const Settings& settings) {
  switch (option.fills) {
    case Fills::filename1:
      EXPECT_EQ(settings.filename1, "n.txt");
      EXPECT_EQ(settings.direction, option.direction);
      break;
    case Fills::filename2: EXPECT_EQ(settings.filename2, "out.89t"); break;
    case Fills::ask_description: EXPECT_TRUE(settings.ask_description); break;
    case Fills::varname: EXPECT_EQ(settings.varname, "memo"); break;
    case Fills::folname: EXPECT_EQ(settings.folname, "work"); break;
    case Fills::position: EXPECT_EQ(settings.position, 7); break;
    case Fills::target: EXPECT_EQ(settings.target, option.target); break;
    case Fills::utf8: EXPECT_TRUE(settings.utf8); break;
    case Fills::lf_line_ends: EXPECT_TRUE(settings.lf_line_ends); break;
    case Fills::nearest: EXPECT_TRUE(settings.utf8 && settings.nearest); break;
    case Fills::windows1252: EXPECT_TRUE(settings.utf8 && settings.windows1252); break;
  }
}

std::string shown(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += "[" + arg + "] ";
  return line;
}

TEST(OptionsTable, EachRowIsTakenOnceAndRefusedTwice) {
  for (const Option& option : cmdline::options) {
    for (const char prefix : {'-', '/'}) {
      const std::vector<std::string> once = given(option, prefix);
      const std::vector<std::string> args = with_input(once, option);
      SCOPED_TRACE(shown(args));
      const cmdline::Parsed taken = parse(args);
      ASSERT_TRUE(taken.result.ok()) << static_cast<int>(taken.result.status);
      expect_filled(option, taken.settings);
      const std::size_t at = args.size() - once.size();
      EXPECT_EQ(taken.reading.seen[static_cast<std::size_t>(option.flag)], at);
      EXPECT_EQ(taken.reading.arguments[at].option, &option);

      std::vector<std::string> twice = args;
      twice.insert(twice.end(), once.begin(), once.end());
      const cmdline::Parsed refused = parse(twice);
      ASSERT_EQ(refused.result.status, Status::bad_option);
      const auto& why = std::get<OptionProblem>(refused.result.detail);
      EXPECT_EQ(why.kind, Cause::given_twice);
      EXPECT_EQ(why.argument, once.front());
      EXPECT_EQ(why.at, args.size());
      EXPECT_EQ(why.with, at);
    }
  }
}

// Of a group, one at most: the second is refused, whichever it is.
TEST(OptionsTable, OneOfEachGroup) {
  for (const Option& first : cmdline::options) {
    for (const Option& second : cmdline::options) {
      if (&first == &second || first.group == cmdline::Group::none || first.group != second.group)
        continue;
      std::vector<std::string> args = with_input(given(first, '-'), first);
      const std::size_t first_at = args.size() - given(first, '-').size();
      const std::vector<std::string> other = given(second, '/');
      args.insert(args.end(), other.begin(), other.end());
      SCOPED_TRACE(shown(args));
      const cmdline::Parsed parsed = parse(args);
      ASSERT_EQ(parsed.result.status, Status::bad_option);
      const auto& why = std::get<OptionProblem>(parsed.result.detail);
      const Cause expected = first.group == cmdline::Group::model   ? Cause::second_model
                             : first.group == cmdline::Group::input ? Cause::second_input
                                                                    : Cause::second_encoding;
      EXPECT_EQ(why.kind, expected);
      EXPECT_EQ(why.argument, other.front());
      EXPECT_EQ(why.with, first_at);
    }
  }
}

// An option for -ic alone, given with -ip: refused where it stands (-w), or
// once the command line is read (status 6).
TEST(OptionsTable, OptionsForOneDirection) {
  for (const Option& option : cmdline::options) {
    if (option.group == cmdline::Group::input || option.directions.to_pc) continue;
    std::vector<std::string> args{"-ip", "v.89t"};
    const std::vector<std::string> once = given(option, '-');
    args.insert(args.end(), once.begin(), once.end());
    SCOPED_TRACE(shown(args));
    const cmdline::Parsed parsed = parse(args);
    EXPECT_EQ(parsed.result.status, option.other_direction);
    if (option.other_direction == Status::bad_option) {
      EXPECT_EQ(std::get<OptionProblem>(parsed.result.detail).kind, Cause::wrong_direction);
    }
  }
}

// Every row is in the help, with its value and each line of its help.
TEST(OptionsTable, EachRowIsInTheHelp) {
  const std::string help = cmdline::options_help();
  for (const Option& option : cmdline::options) {
    SCOPED_TRACE(option.letters);
    // Alone, or among the rows told with it.
    std::string label = std::string("-").append(option.letters);
    if (!option.value.empty()) label.append(" ").append(option.value);
    EXPECT_TRUE(help.find("  " + label) != std::string::npos ||
                help.find(", " + label) != std::string::npos);
    std::size_t start = 0;
    while (start < option.help.size()) {
      const std::size_t end = std::min(option.help.find('\n', start), option.help.size());
      const std::string line =
          std::string(" ").append(option.help.substr(start, end - start)).append("\n");
      EXPECT_NE(help.find(line), std::string::npos) << line;
      start = end + 1;
    }
  }
}

// The help's list of options, laid out as it always was: the help in a
// column after the option, or on the next line after a long one.
TEST(OptionsTable, TheHelpsLayout) {
  EXPECT_EQ(cmdline::options_help(),
            "  -ic FILE    convert the PC text FILE to a calculator text variable\n"
            "  -ip FILE    convert the calculator text variable FILE to PC text; each text\n"
            "              of a group file (.89g, .92g, .9xg, .v2g) to a file of its own\n"
            "  -o FILE     the output file (default: the variable name with .89t, .92t,\n"
            "              .9xt, .v2t or .txt, in the current directory); with -ic, a .89g,\n"
            "              .92g, .9xg or .v2g output is a group of every file given; with\n"
            "              -ip of a group file, the directory its texts go into\n"
            "  -f FOLDER   the variable's folder on the calculator, 1 to 8 characters (main)\n"
            "  -v NAME     the variable's name, 1 to 8 characters (default: the input's\n"
            "              name up to its first dot)\n"
            "  -p POSITION the cursor position stored with the text, 1 to 65510 (1)\n"
            "  -8, -9, -P, -V\n"
            "              the model: TI-89 and TI-89 Titanium (the default), TI-92,\n"
            "              TI-92 Plus, Voyage 200\n"
            "  -d          type the 40-character description at the console\n"
            "  -u          the PC text is UTF-8 (or UTF-16 with a byte-order mark), converted\n"
            "              to and from the calculator's set\n"
            "  -w          with -ic, the PC text is Windows-1252 (Notepad's ANSI in Western\n"
            "              Europe), converted as -u converts\n"
            "  -l          the PC text's lines end in LF alone (Linux, macOS), not CR LF\n"
            "  -t          replace characters the calculator lacks by the nearest ones\n"
            "              (implies -u, unless -w)\n");
  EXPECT_EQ(cmdline::options_for_calc_only(), "-f, -v, -p, -d and -w");
}

// Why an argument was refused, as data; the first failure from the left
// still decides the status.
TEST(Refusal, SaysWhyTheOptionWasRefused) {
  struct Case {
    std::vector<std::string> args;
    Status status;
    Cause kind;
    std::string argument;
    std::size_t at;
    std::optional<std::size_t> with;
    bool asks_help;
  };
  const Status bad = Status::bad_option;
  const Case cases[] = {
      {{"-ic", "n.txt", "-x"}, bad, Cause::no_such_option, "-x", 2, {}, false},
      {{"-IC", "n.txt"}, bad, Cause::no_such_option, "-IC", 0, {}, false},
      {{"-ic", "n.txt", "-"}, bad, Cause::no_such_option, "-", 2, {}, false},
      {{"-ic", "n.txt", "-ofoo"}, bad, Cause::wrong_length, "-ofoo", 2, {}, false},
      {{"-i", "n.txt"}, bad, Cause::wrong_length, "-i", 0, {}, false},
      {{"-icx", "n.txt"}, bad, Cause::wrong_length, "-icx", 0, {}, false},
      {{"-ic", "n.txt", "-lu"}, bad, Cause::wrong_length, "-lu", 2, {}, false},
      {{"-ic", "n.txt", "-help"}, bad, Cause::no_such_option, "-help", 2, {}, true},
      {{"-ic", "n.txt", "--hepl"}, bad, Cause::no_such_option, "--hepl", 2, {}, true},
      {{"-?"}, bad, Cause::no_such_option, "-?", 0, {}, true},
      {{"/h", "-ic", "n.txt"}, bad, Cause::no_such_option, "/h", 0, {}, true},
      {{"-8", "-9", "-ic", "n.txt"}, bad, Cause::second_model, "-9", 1, 0, false},
      {{"-ic", "n.txt", "-ip", "v.89t"}, bad, Cause::second_input, "-ip", 2, 0, false},
      {{"-ic", "n.txt", "-u", "-w"}, bad, Cause::second_encoding, "-w", 3, 2, false},
      {{"-ic", "n.txt", "/w", "-t", "-u"}, bad, Cause::second_encoding, "-u", 4, 2, false},
      {{"-ip", "v.89t", "-w"}, bad, Cause::wrong_direction, "-w", 2, 0, false},
      {{"-ip", "-w", "v.89t"}, bad, Cause::wrong_direction, "-w", 1, 0, false},
      // Before -ip, -w is refused by the -ip, and named.
      {{"/w", "-l", "-ip", "v.89t"}, bad, Cause::wrong_direction, "/w", 0, 2, false},
      {{"-u", "-ic", "n.txt", "/u"}, bad, Cause::given_twice, "/u", 3, 0, false},
      // Between -ic and its file, before the file is looked at.
      {{"-ic", "-u", "-u", "n.txt"}, bad, Cause::given_twice, "-u", 2, 1, false},
      // A bad name to the left decides; so it does left of the -ip that
      // refuses a -w before it.
      {{"-ic", "n.txt", "-v", "abcdefghi", "-x"}, Status::bad_variable, {}, {}, 0, {}, false},
      {{"-w", "-v", "abcdefghi", "-ip", "v.89t"}, Status::bad_variable, {}, {}, 0, {}, false},
      {{"-w", "-ip", "v.89t", "-v", "abcdefghi"}, bad, Cause::wrong_direction, "-w", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const cmdline::Parsed parsed = parse(c.args);
    ASSERT_EQ(parsed.result.status, c.status);
    if (c.status != bad) continue;
    const auto& why = std::get<OptionProblem>(parsed.result.detail);
    EXPECT_EQ(why.kind, c.kind);
    EXPECT_EQ(why.argument, c.argument);
    EXPECT_EQ(why.at, c.at);
    EXPECT_EQ(why.with, c.with);
    EXPECT_EQ(why.asks_help, c.asks_help);
  }
}

TEST(AsksForHelp, HelpHOrQuestionMarkOrOneEditFromHelp) {
  const struct {
    std::string_view arg;
    bool asks;
  } cases[] =
      {
          {"help", true},    {"-help", true},  {"--help", true}, {"/help", true},
          {"-h", true},      {"h", true},      {"/?", true},     {"?", true},
          {"-?", true},      {"--HELP", true}, {"-Help", true},  {"--hepl", true},  // swapped
          {"-halp", true},   {"-hel", true},   {"helpp", true},  {"-hlep", true},
          {"-elp", true},    {"-xhelp", true}, {"-x", false},    {"--helpme", false},
          {"-he", false},    {"hello", false}, {"-", false},     {"", false},
          {"---help", true},  // one - too many  {"-ehpl", false},  // two swaps
          {"-v", false},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(cmdline::asks_for_help(c.arg), c.asks);
  }
}

// The parse asks the disk about the input only when it comes to it, in
// order, and nothing else; asked again, it gives the same answer.
TEST(Parse, AsksTheDiskOnlyForTheInput) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // the names that open
    std::vector<std::string> asked;
    Status status;
    bool output_known;
    std::string output;  // when known
    std::vector<std::size_t> passed_over_at;
  };
  const Case cases[] = {
      {{"-ic", "-u", "n.txt"}, {"n.txt"}, {"-u", "n.txt"}, Status::ok, true, "n.89t", {}},
      {{"-ic", "-u", "n.txt"}, {"-u"}, {"-u", "-u"}, Status::ok, true, "-u.89t", {2}},
      // A failure to the left: the disk is not asked.
      {{"-v", "abcdefghi", "-ic", "n.txt"}, {"n.txt"}, {}, Status::bad_variable, false, "", {}},
      {{"-x", "-ic", "n.txt"}, {"n.txt"}, {}, Status::bad_option, false, "", {}},
      // A missing input: the rest is read to learn the output, and what
      // stands right of the input is not told.
      {{"a.txt", "-ic", "gone", "-o", "out.89t", "b.txt"},
       {},
       {"gone"},
       Status::input_not_found,
       true,
       "out.89t",
       {0}},
      {{"-ic", "gone", "-9"}, {}, {"gone"}, Status::input_not_found, true, "gone.92t", {}},
      {{"-ic", "gone", "-x", "-o", "out.89t"},
       {},
       {"gone"},
       Status::input_not_found,
       false,
       "",
       {}},
      {{"-ic"}, {}, {""}, Status::input_not_found, false, "", {}},
      {{"-ip", "v.89t", "-ip", "w.89t"}, {"v.89t"}, {"v.89t"}, Status::bad_option, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const std::vector<std::string_view> args(c.args.begin(), c.args.end());
    std::vector<std::string> asked;
    const auto readable = [&](const std::string& name) {
      asked.push_back(name);
      return std::find(c.files.begin(), c.files.end(), name) != c.files.end();
    };
    const cmdline::Parsed parsed = cmdline::parse(args, readable);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(parsed.result.status, c.status);
    EXPECT_EQ(parsed.output_known, c.output_known);
    if (c.output_known) {
      EXPECT_EQ(parsed.settings.filename2, c.output);
    }
    EXPECT_EQ(parsed.passed_over_at, c.passed_over_at);
    for (std::size_t i = 0; i < parsed.passed_over.size(); ++i)
      EXPECT_EQ(parsed.passed_over[i], c.args[parsed.passed_over_at[i]]);
    // The same again, as the advisor runs it.
    const cmdline::Parsed again = cmdline::parse(args, readable);
    EXPECT_EQ(again.result.status, parsed.result.status);
    EXPECT_EQ(again.settings.filename2, parsed.settings.filename2);
    EXPECT_EQ(again.passed_over_at, parsed.passed_over_at);
  }
}

}  // namespace
