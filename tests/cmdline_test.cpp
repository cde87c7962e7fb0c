#include "cmdline.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The position as the command line reads it: the value of -p.
std::optional<std::uint16_t> position_of(std::string_view value) {
  const std::string_view args[] = {"-ic", "notes.txt", "-p", value};
  const auto parsed = cmdline::parse(args, [](const std::string&) { return true; });
  if (parsed.result.status == Status::bad_position) return std::nullopt;
  EXPECT_TRUE(parsed.result.ok());
  return parsed.settings.position;
}

TEST(ParsePosition, FollowsItsRulesInOrder) {
  struct Case {
    std::string_view value;
    std::optional<std::uint16_t> position;
  };
  const Case cases[] = {
      {"1", 1},       {"0", {}},        {"", {}},      {"a1", {}},       {"12ab", 12},
      {"66", 66},     {"6999", 6999},   {"00001", 1},  {"65510", 65510}, {"65511", {}},
      {"65535", {}},  {"65536", {}},    {"65540", {}}, {"65600", {}},    {"66000", {}},
      {"70000", {}},  {"59999", 59999}, {"6abcd", {}}, {"1abcd", 1},     {"123456", {}},
      {"000000", {}}, {"0abc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(position_of(c.value), c.position);
  }
}

// Under -u a name is cut at a number of characters as the calculator counts
// them (x-bar is one), never inside a character; a byte that is not UTF-8
// counts as one of its own.
TEST(ShortName, CutsUtf8NamesBetweenCharacters) {
  std::string bars;  // fifteen x-bars, three bytes each
  for (int i = 0; i < 15; ++i) bars += "x\xCC\x85";
  struct Case {
    const char* why;
    std::string spec;
    std::string shown;
  };
  const Case cases[] = {
      {"thirteen x-bars", "dir/" + bars, bars.substr(0, 13 * 3)},
      {"a bad byte first: the e-acute at the end stays whole",
       "\xFF"
       "bcdefghijkl\xC3\xA9z",
       "\xFF"
       "bcdefghijkl\xC3\xA9"},
      {"a short name", "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(cmdline::short_name(c.spec, true), c.shown);
  }
  EXPECT_EQ(cmdline::short_name("dir/" + bars, false), bars.substr(0, 13));
}

TEST(Parse, Utf8NamesAreCutAtEightCharactersBeforeTheyAreChecked) {
  std::string bars;  // nine x-bars
  for (int i = 0; i < 9; ++i) bars += "x\xCC\x85";
  std::string e78;  // 78 e-acutes, 156 bytes
  for (int i = 0; i < 78; ++i) e78 += "\xC3\xA9";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    Status status;
    std::string varname;    // on the calculator
    std::string filename2;  // derived
  };
  const Case cases[] = {
      {"a bad byte after the eighth character does not matter",
       {"-ic", "abcdefgh\xFF.txt", "-u"},
       Status::ok,
       "abcdefgh",
       "abcdefgh.89t"},
      {"an x-bar as the eighth character",
       {"-ic", "abcdefgx\xCC\x85yz.txt", "-u"},
       Status::ok,
       "abcdefg\x9A",
       "abcdefgx\xCC\x85.89t"},
      {"-ip names its output after eight x-bars",
       {"-ip", bars + ".89t", "-u"},
       Status::ok,
       bars.substr(0, 8 * 3),
       bars.substr(0, 8 * 3) + ".txt"},
      {"-u counts the 78 characters of a file spec",
       {"-ic", e78, "-u", "-v", "v"},
       Status::ok,
       "v",
       "v.89t"},
      {"79 characters are too many",
       {"-ic", e78 + "z", "-u", "-v", "v"},
       Status::spec_too_long,
       "",
       ""},
      {"without -u the limit counts bytes", {"-ic", e78, "-v", "v"}, Status::spec_too_long, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<std::string_view> args(c.args.begin(), c.args.end());
    const cmdline::Parsed parsed = cmdline::parse(args, [](const std::string&) { return true; });
    EXPECT_EQ(parsed.result.status, c.status);
    if (c.status != Status::ok) continue;
    EXPECT_EQ(parsed.settings.varname, c.varname);
    EXPECT_EQ(parsed.settings.filename2, c.filename2);
  }
}

}  // namespace

namespace {

// A stand-in for an ANSI code page: Latin-1, whose bytes are the first 256
// characters, and one two-byte character (U+4E00) as a double-byte code page has.
std::optional<std::string> latin1(char32_t character) {
  if (character == 0x4E00) return std::string("\x88\xEA");
  if (character < 0x100) return std::string(1, static_cast<char>(character));
  return std::nullopt;
}

// Without -u and with a local code page, names are its bytes; file specs
// keep their UTF-8 spelling.
TEST(LocalCodePage, NamesAreItsBytes) {
  struct Case {
    std::vector<std::string_view> args;
    Status status;
    std::string varname;  // as stored
    std::string folname;
    std::string filename2;
  };
  const Case cases[] = {
      {{"-ic", "caf\xC3\xA9.txt"}, Status::ok, "caf\xE9", "main", "caf\xC3\xA9.89t"},
      {{"-ic", "n.txt", "-v", "caf\xC3\xA9", "-f", "\xC3\xA9t\xC3\xA9"},
       Status::ok,
       "caf\xE9",
       "\xE9t\xE9",
       "caf\xC3\xA9.89t"},
      // Eight bytes of the code page: eight é, not four as in UTF-8.
      {{"-ic", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt"},
       Status::ok,
       std::string(8, '\xE9'),
       "main",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.89t"},
      // A double-byte character does not straddle the eighth byte.
      {{"-ic", "abcdefg\xE4\xB8\x80.txt"}, Status::ok, "abcdefg", "main", "abcdefg.89t"},
      {{"-ic", "abcdef\xE4\xB8\x80.txt"},
       Status::ok,
       "abcdef\x88\xEA",
       "main",
       "abcdef\xE4\xB8\x80.89t"},
      // No exact form: refused, not stored as a look-alike.
      {{"-ic", "\xCF\x91.txt"}, Status::bad_variable, "", "", ""},
      {{"-ic", "n.txt", "-v", "x\xCE\xB5"}, Status::bad_variable, "", "", ""},
      {{"-ic", "n.txt", "-f", "x\xCE\xB5"}, Status::bad_folder, "", "", ""},
      // Nine bytes of the code page are too many.
      {{"-ic", "n.txt", "-v",
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
       Status::bad_variable,
       "",
       "",
       ""},
      // -ip only derives the output's name: any character will do.
      {{"-ip", "\xCF\x91\xCE\xB5.89t"}, Status::ok, "??", "main", "\xCF\x91\xCE\xB5.txt"},
      // Under -u the calculator's character set, as on every platform.
      {{"-ic", "\xCE\xB1.txt", "-u"}, Status::ok, "\x80", "main", "\xCE\xB1.89t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args[1]));
    const auto parsed = cmdline::parse(
        c.args, [](const std::string&) { return true; }, latin1);
    EXPECT_EQ(parsed.result.status, c.status);
    if (!parsed.result.ok()) continue;
    if (parsed.settings.direction == Direction::to_calc) {
      EXPECT_EQ(parsed.settings.varname, c.varname);
    }
    EXPECT_EQ(parsed.settings.folname, c.folname);
    EXPECT_EQ(parsed.settings.filename2, c.filename2);
  }
}

// A name without a form in the code page says so when -u stores it, and
// otherwise why -u refuses it too; the name is the one typed, or the one
// taken from the file's name.
TEST(LocalCodePage, ANameWithoutAFormThereSaysWhy) {
  using Cause = NameProblem::Cause;
  struct Case {
    std::vector<std::string_view> args;
    Status status;
    Cause kind;
    std::string name;
    bool derived;
  };
  const Case cases[] = {
      {{"-ic", "n.txt", "-v", "\xCE\xB5\xCE\xBB"},
       Status::bad_variable,
       Cause::not_in_code_page,
       "\xCE\xB5\xCE\xBB",
       false},
      {{"-ic", "n.txt", "-f", "\xCE\xB5\xCE\xBB"},
       Status::bad_folder,
       Cause::not_in_code_page,
       "\xCE\xB5\xCE\xBB",
       false},
      {{"-ic", "n.txt", "-v", "\xCF\x91"},
       Status::bad_variable,
       Cause::not_calculator,
       "\xCF\x91",
       false},
      {{"-ic", "d/\xCE\xB5\xCE\xBB.txt"},
       Status::bad_variable,
       Cause::not_in_code_page,
       "d/\xCE\xB5\xCE\xBB.txt",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args.back()));
    const auto parsed = cmdline::parse(
        c.args, [](const std::string&) { return true; }, latin1);
    ASSERT_EQ(parsed.result.status, c.status);
    const auto& why = std::get<NameProblem>(parsed.result.detail);
    EXPECT_EQ(why.kind, c.kind);
    EXPECT_EQ(why.name, c.name);
    EXPECT_EQ(why.derived, c.derived);
    // Under -u the same command line stores it, where -u can.
    std::vector<std::string_view> with_u = c.args;
    with_u.push_back("-u");
    const auto utf8 = cmdline::parse(
        with_u, [](const std::string&) { return true; }, latin1);
    EXPECT_EQ(utf8.result.ok(), c.kind == Cause::not_in_code_page);
  }
}

// The limit of 78 counts the code page's bytes without -u, characters with it.
TEST(LocalCodePage, LimitCountsItsBytes) {
  std::string spec;
  for (int i = 0; i < 78; ++i) spec += "\xC3\xA9";
  const auto readable = [](const std::string&) { return true; };
  const std::vector<std::string_view> plain{"-ic", spec, "-v", "x"};
  EXPECT_TRUE(cmdline::parse(plain, readable, latin1).result.ok());
  EXPECT_EQ(cmdline::parse(plain, readable).result.status, Status::spec_too_long);
  // Under -u the limit counts characters, whatever the code page.
  const std::vector<std::string_view> utf8{"-ic", spec, "-v", "x", "-u"};
  EXPECT_TRUE(cmdline::parse(utf8, readable, latin1).result.ok());
  const std::string longer = spec + "x";
  const std::vector<std::string_view> over{"-ic", longer, "-v", "x"};
  EXPECT_EQ(cmdline::parse(over, readable, latin1).result.status, Status::spec_too_long);
  const std::vector<std::string_view> utf8_over{"-ic", longer, "-v", "x", "-u"};
  EXPECT_EQ(cmdline::parse(utf8_over, readable, latin1).result.status, Status::spec_too_long);
}

// What messages echo: the code page's bytes, '?' where it has none.
TEST(LocalCodePage, EchoedAndShown) {
  EXPECT_EQ(cmdline::echoed("-caf\xC3\xA9\xCF\x91", false, latin1), "-caf\xE9?");
  EXPECT_EQ(cmdline::echoed("-caf\xC3\xA9\xCF\x91", true, latin1), "-caf\xC3\xA9\xCF\x91");
  EXPECT_EQ(cmdline::echoed("-caf\xC3\xA9", false, {}), "-caf\xC3\xA9");
  const auto parsed = cmdline::parse(
      std::vector<std::string_view>{"-ic", "n.txt", "-\xCF\x91"},
      [](const std::string&) { return true; }, latin1);
  // The refused argument as typed: the message spells it as it is written.
  EXPECT_EQ(std::get<OptionProblem>(parsed.result.detail).argument, "-\xCF\x91");
  // 13 bytes of the code page are shown: 13 é, where UTF-8 shows 6 and a half.
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "\xC3\xA9";
  EXPECT_EQ(cmdline::short_name("d/" + fifteen, false, latin1), fifteen.substr(0, 26));
  EXPECT_EQ(cmdline::short_name("d/" + fifteen, false, {}), fifteen.substr(0, 13));
}

// The help and the version are asked for alone; /? only in cmd.
TEST(Asked, HelpAndVersionStandAlone) {
  using cmdline::Asked;
  using shell::Shell;
  struct Case {
    std::vector<std::string_view> args;
    Asked posix;
    Asked cmd;
  };
  const Case cases[] = {
      {{"-h"}, Asked::help, Asked::help},
      {{"--help"}, Asked::help, Asked::help},
      {{"/?"}, Asked::run, Asked::help},
      {{"--version"}, Asked::version, Asked::version},
      {{"-h", "-h"}, Asked::run, Asked::run},
      {{"--help", "-ic"}, Asked::run, Asked::run},
      {{"-ic", "--version"}, Asked::run, Asked::run},
      {{"/h"}, Asked::run, Asked::run},
      {{"-?"}, Asked::run, Asked::run},
      {{"--Help"}, Asked::run, Asked::run},
      {{"-V"}, Asked::run, Asked::run},
      {{}, Asked::run, Asked::run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args.front());
    EXPECT_EQ(cmdline::asked(c.args, Shell::posix), c.posix);
    EXPECT_EQ(cmdline::asked(c.args, Shell::cmd), c.cmd);
  }
}

// Where -u (or -t, or -w) stands, skipping values; -u after -ic is the option.
TEST(Utf8Option, FoundWhereTheNamesAreReadFrom) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::size_t> at;
  };
  const Case cases[] = {
      {{"-ic", "n.txt", "-u"}, 2},
      {{"-ic", "-u", "n.txt"}, 1},
      {{"-ic", "-l", "-t", "n.txt"}, 2},
      {{"/u", "-ic", "n.txt"}, 0},
      {{"-o", "-u", "-ic", "n.txt"}, std::nullopt},  // a file named -u
      {{"-v", "-t", "-ic", "n.txt", "/t"}, 4},
      {{"-ic", "n.txt", "-U"}, std::nullopt},
      {{"-ic", "-w", "n.txt"}, 1},  // names are UTF-8 under -w too
      {{"-ic", "n.txt", "-l", "/w"}, 3},
      {{"-ic", "n.txt"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(cmdline::utf8_option_at(c.args), c.at);
  }
}

// Each argument's role, read once: the parse, the names' encoding, the
// output and the help all come from it.
TEST(Read, EachArgumentsRole) {
  using cmdline::Role;
  struct Case {
    std::vector<std::string_view> args;
    std::vector<std::string> files;  // the names that open
    std::vector<Role> roles;
    std::optional<std::size_t> utf8_at;
  };
  const Role o = Role::option, v = Role::value, f = Role::file, p = Role::passed_over;
  const Case cases[] = {
      {{"-ic", "n.txt", "-u", "x"}, {"n.txt"}, {o, f, o, p}, 2},
      {{"-ic", "-u", "-l", "n.txt"}, {"n.txt"}, {o, o, o, f}, 1},
      {{"-ic", "-u", "-l", "n.txt"}, {"-u"}, {o, f, o, p}, std::nullopt},
      {{"-ic", "-l", "-w"}, {"-w"}, {o, o, f}, std::nullopt},
      {{"-v", "-u", "-ic", "n.txt"}, {}, {o, v, o, f}, std::nullopt},
      // A second -ic is refused; its value and its -u are read as for the first.
      {{"-ip", "a", "-ic", "-u", "b"}, {"-u"}, {o, f, o, o, v}, 3},
      {{"-x", "-o", "-t", "/t"}, {}, {o, o, v, o}, 3},
      {{"-ofoo", "-u"}, {}, {o, o}, 1},
      {{"-ic"}, {}, {o}, std::nullopt},
      {{"", "-"}, {}, {p, o}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto reading = cmdline::read(c.args, [&c](const std::string& name) {
      return std::find(c.files.begin(), c.files.end(), name) != c.files.end();
    });
    EXPECT_EQ(reading.roles(), c.roles);
    EXPECT_EQ(reading.utf8_at, c.utf8_at);
  }
}

// A file named like a text option, right after -ic, is the input: the names
// are then read as their bytes, as they are beside any other input, and the
// option is not given. Without such a file the option is given.
TEST(Parse, AFileNamedLikeATextOptionIsTheInput) {
  const std::string_view cafe = "caf\xC3\xA9";
  struct Case {
    std::string_view option;
    std::string varname;  // when it is the option
    bool utf8, lf_line_ends, nearest, windows1252;
  };
  const Case cases[] = {
      {"-u", "caf\xE9", true, false, false, false},
      {"-l", "caf\xC3\xA9", false, true, false, false},
      {"-t", "caf\xE9", true, false, true, false},
      {"-w", "caf\xE9", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::vector<std::string_view> args{"-ic", c.option, "-v", cafe};
    const auto file =
        cmdline::parse(args, [&c](const std::string& name) { return name == c.option; });
    ASSERT_TRUE(file.result.ok());
    const Settings& s = file.settings;
    EXPECT_EQ(s.filename1, c.option);
    EXPECT_EQ(s.varname, cafe);
    EXPECT_EQ(file.typed_varname, cafe);
    EXPECT_FALSE(s.utf8 || s.lf_line_ends || s.nearest || s.windows1252);
    EXPECT_EQ(file.reading.utf8_at, std::nullopt);

    const std::vector<std::string_view> given{"-ic", c.option, "n.txt", "-v", cafe};
    const auto option =
        cmdline::parse(given, [](const std::string& name) { return name == "n.txt"; });
    ASSERT_TRUE(option.result.ok());
    const Settings& o = option.settings;
    EXPECT_EQ(o.filename1, "n.txt");
    EXPECT_EQ(o.varname, c.varname);
    EXPECT_EQ(o.utf8, c.utf8);
    EXPECT_EQ(o.lf_line_ends, c.lf_line_ends);
    EXPECT_EQ(o.nearest, c.nearest);
    EXPECT_EQ(o.windows1252, c.windows1252);
  }
}

// The notes show names as they were typed, or as the input spells them.
TEST(Parse, TypedNamesForTheNotes) {
  const auto readable = [](const std::string&) { return true; };
  const std::vector<std::string_view> given{"-ic",         "n.txt", "-v",
                                            "caf\xC3\xA9", "-f",    "\xC3\xA9t\xC3\xA9"};
  const auto parsed = cmdline::parse(given, readable, latin1);
  ASSERT_TRUE(parsed.result.ok());
  EXPECT_EQ(parsed.settings.varname, "caf\xE9");
  EXPECT_EQ(parsed.typed_varname, "caf\xC3\xA9");
  EXPECT_EQ(parsed.typed_folname, "\xC3\xA9t\xC3\xA9");
  const std::vector<std::string_view> derived{"-ic", "d/1 caf\xC3\xA9 long name.txt", "-u"};
  const auto from_input = cmdline::parse(derived, readable);
  ASSERT_TRUE(from_input.result.ok());
  EXPECT_EQ(from_input.typed_varname, "1 caf\xC3\xA9 l");
  EXPECT_EQ(from_input.typed_folname, "main");
}

}  // namespace

// The output that the first -o names, found past any failure, as the
// parse reads the arguments: an -o that is another option's value names
// nothing.
TEST(OutputNamed, TheFirstOAsTheParseReadsIt) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string> output;
  };
  const Case cases[] = {
      {{"-o", "out.txt"}, "out.txt"},
      {{"-ic", "a.txt", "-x", "-o", "out.txt"}, "out.txt"},
      {{"-ic", "a.txt", "-p", "0", "/o", "out.txt"}, "out.txt"},
      {{"-ic", "a.txt", "-o", "first", "-o", "second"}, "first"},
      {{"-ic", "a.txt", "-v", "-o", "-o", "out.txt"}, "out.txt"},
      {{"-ic", "-u", "-l", "a.txt", "-o", "out.txt"}, "out.txt"},
      {{"-ic", "-o", "a.txt"}, std::nullopt},  // -o is the input's name
      {{"-ic", "a.txt", "-o"}, ""},
      {{"-ic", "a.txt", "-ofoo", "x"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    EXPECT_EQ(cmdline::output_named(c.args), c.output);
  }
}
