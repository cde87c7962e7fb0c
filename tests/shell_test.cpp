#include "shell.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using shell::Hazard;
using shell::Shell;

// What a shell is expected to get: the text to type, or the hazard that
// keeps the argument from being typed.
struct Expected {
  std::string text;
  std::optional<Hazard> hazard;
};
Expected typed(std::string text) { return {std::move(text), std::nullopt}; }
Expected refused(Hazard hazard) { return {{}, hazard}; }

void expect(const shell::Typed& got, const Expected& want, std::size_t argument = 0) {
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.typable(), !want.hazard.has_value());
  if (got.untypable && want.hazard) {
    EXPECT_EQ(got.untypable->hazard, *want.hazard);
    EXPECT_EQ(got.untypable->argument, argument);
  }
}

// One argument, as sh, bash and zsh read it back, and as cmd and
// PowerShell both do; or why it cannot be typed.
TEST(ShellQuoted, EachArgumentAsTheShellReadsItBack) {
  struct Case {
    std::string arg;
    Expected posix;
    Expected cmd;
  };
  const Case cases[] = {
      {"notes.txt", typed("notes.txt"), typed("notes.txt")},
      {"-ic", typed("-ic"), typed("-ic")},
      {"C:\\docs\\n.txt", typed("'C:\\docs\\n.txt'"), typed("C:\\docs\\n.txt")},
      {"/?", typed("'/?'"), typed("/?")},
      {"my notes.txt", typed("'my notes.txt'"), typed("\"my notes.txt\"")},
      // PowerShell starts a string at a bare quote.
      {"it's.89t", typed("'it'\\''s.89t'"), typed("\"it's.89t\"")},
      {"caf\xC3\xA9.txt", typed("'caf\xC3\xA9.txt'"), typed("\"caf\xC3\xA9.txt\"")},
      {"a&b.txt", typed("'a&b.txt'"), typed("\"a&b.txt\"")},
      {"x(1).txt", typed("'x(1).txt'"), typed("\"x(1).txt\"")},
      {"a;b,c@d", typed("'a;b,c@d'"), typed("\"a;b,c@d\"")},
      {"wow!.txt", typed("'wow!.txt'"), typed("\"wow!.txt\"")},
      {"a^b", typed("'a^b'"), typed("\"a^b\"")},
      {"a(b", typed("'a(b'"), typed("\"a(b\"")},
      {"a[b", typed("'a[b'"), typed("\"a[b\"")},
      {"a{b", typed("'a{b'"), typed("\"a{b\"")},
      {"a|b>c<d", typed("'a|b>c<d'"), typed("\"a|b>c<d\"")},
      // Globs in every POSIX shell; zsh's extendedglob and =cmd.
      {"*.txt", typed("'*.txt'"), typed("\"*.txt\"")},
      {"a?.txt", typed("'a?.txt'"), typed("a?.txt")},
      {"[ab].txt", typed("'[ab].txt'"), typed("\"[ab].txt\"")},
      {"{a,b}", typed("'{a,b}'"), typed("\"{a,b}\"")},
      {"^x.txt", typed("'^x.txt'"), typed("\"^x.txt\"")},
      {"#x.txt", typed("'#x.txt'"), typed("\"#x.txt\"")},
      {"=ls.txt", typed("'=ls.txt'"), typed("\"=ls.txt\"")},
      {"a=b", typed("'a=b'"), typed("\"a=b\"")},
      {"~x", typed("'~x'"), typed("\"~x\"")},
      {"50%.txt", typed("50%.txt"), typed("\"50%.txt\"")},
      // Backslashes count before the closing quote.
      {"my dir\\", typed("'my dir\\'"), typed("\"my dir\\\\\"")},
      {"a\\\\ b\\\\", typed("'a\\\\ b\\\\'"), typed("\"a\\\\ b\\\\\\\\\"")},
      {"", typed("''"), refused(Hazard::powershell_empty)},
      // cmd ends its quotes at the '"' and runs what follows; \" is no
      // escape to it.
      {"x\"&mkdir pwned&\".89t", typed("'x\"&mkdir pwned&\".89t'"),
       refused(Hazard::cmd_double_quote)},
      {"%OS%.txt", typed("%OS%.txt"), refused(Hazard::cmd_percent)},
      {"$(mkdir pwned).txt", typed("'$(mkdir pwned).txt'"), refused(Hazard::powershell_expands)},
      {"`n.txt", typed("'`n.txt'"), refused(Hazard::powershell_expands)},
      // PowerShell's curly double and single quotes.
      {"\xE2\x80\x9Cq\xE2\x80\x9D.txt", typed("'\xE2\x80\x9Cq\xE2\x80\x9D.txt'"),
       refused(Hazard::powershell_double_quote)},
      {"\xE2\x80\x9E.txt", typed("'\xE2\x80\x9E.txt'"), refused(Hazard::powershell_double_quote)},
      {"\xE2\x80\x98q\xE2\x80\x99.txt", typed("'\xE2\x80\x98q\xE2\x80\x99.txt'"),
       typed("\"\xE2\x80\x98q\xE2\x80\x99.txt\"")},
      // Control characters are never printed, so never typed.
      {"x\x1B[2J", refused(Hazard::control), refused(Hazard::control)},
      {"a\nb", refused(Hazard::control), refused(Hazard::control)},
      {"x\x7F", refused(Hazard::control), refused(Hazard::control)},
      {"c\xC2\x9B"
       "2J",
       refused(Hazard::control), refused(Hazard::control)},
      {"\"\x1B", refused(Hazard::control), refused(Hazard::control)},
      // A lone byte 0x9B is a code page's letter.
      {"c\x9B.txt", typed("'c\x9B.txt'"), typed("\"c\x9B.txt\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    {
      SCOPED_TRACE("posix");
      expect(shell::quoted(c.arg, Shell::posix), c.posix);
    }
    {
      SCOPED_TRACE("cmd");
      expect(shell::quoted(c.arg, Shell::cmd), c.cmd);
    }
  }
}

// A command: mirvex and its arguments, or the first argument that cannot
// be typed; for cmd a '%' pairs with one in any argument before it.
TEST(ShellCommand, TheWholeLineOrTheArgumentThatCannotBeTyped) {
  struct Case {
    std::vector<std::string> args;
    Expected posix;
    std::size_t posix_at;
    Expected cmd;
    std::size_t cmd_at;
  };
  const Case cases[] = {
      {{}, typed("mirvex"), 0, typed("mirvex"), 0},
      {{"-ic", "my notes.txt", "-u"},
       typed("mirvex -ic 'my notes.txt' -u"),
       0,
       typed("mirvex -ic \"my notes.txt\" -u"),
       0},
      {{"-ic", "50%.txt", "-o", "x.89t"},
       typed("mirvex -ic 50%.txt -o x.89t"),
       0,
       typed("mirvex -ic \"50%.txt\" -o x.89t"),
       0},
      {{"-ic", "50%.txt", "-o", "60%.89t"},
       typed("mirvex -ic 50%.txt -o 60%.89t"),
       0,
       refused(Hazard::cmd_percent),
       3},
      {{"-ic", "n.txt", "-o", "x\"&y"},
       typed("mirvex -ic n.txt -o 'x\"&y'"),
       0,
       refused(Hazard::cmd_double_quote),
       3},
      // The first argument that cannot be typed is the one named.
      {{"-ic", "a\x1B.txt", "-o", "%OS%"},
       refused(Hazard::control),
       1,
       refused(Hazard::control),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    {
      SCOPED_TRACE("posix");
      expect(shell::command(c.args, Shell::posix), c.posix, c.posix_at);
    }
    {
      SCOPED_TRACE("cmd");
      expect(shell::command(c.args, Shell::cmd), c.cmd, c.cmd_at);
    }
  }
}

// Printed where characters beyond a code page are shown as '?' (a note
// written to a file or a pipe without -u, on Windows), a command is
// untypable at the first argument that holds one, as what is typed from
// the '?' names another file; those the code page holds are as typed.
TEST(ShellCommand, WhatTheCodePageCannotPrint) {
  // Latin-1 for the test: every character below U+0100 prints as itself.
  const shell::Printable latin1 = [](char32_t c) { return c < 0x100; };
  struct Case {
    std::vector<std::string> args;
    Expected cmd;
    std::size_t at;
  };
  const Case cases[] = {
      {{"-ic", "caf\xC3\xA9.txt", "-u"}, typed("mirvex -ic \"caf\xC3\xA9.txt\" -u"), 0},
      {{"-ic", "n.txt", "-v", "\xCE\xB4\xCE\xB5", "-o", "\xCF\x80.89t"},
       refused(Hazard::code_page),
       3},
      {{"-ic", "\xCE\xB4.txt", "-o", "50%.89t"}, refused(Hazard::code_page), 1},
      // What cannot be typed at all is named first, where it comes first.
      {{"-ic", "a\x1B.txt", "-v", "\xCE\xB4"}, refused(Hazard::control), 1},
      {{"-ic", "\"\xCE\xB4.txt"}, refused(Hazard::cmd_double_quote), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    expect(shell::command(c.args, Shell::cmd, latin1), c.cmd, c.at);
    // Printed as its characters, every one is as typed.
    const shell::Typed anywhere = shell::command(c.args, Shell::cmd);
    EXPECT_EQ(anywhere.typable(), c.cmd.hazard == Hazard::code_page || !c.cmd.hazard);
  }
}

}  // namespace
