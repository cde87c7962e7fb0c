/*
 * Replays command lines in memory and checks the advice given on them. run() takes the words
 * through the parser and, if they parse, through the conversion, collects the notes raised on the
 * way and hands the lot to advisor::advise. fixes_of() then reduces the advice to the suggested
 * command lines, which the large table compares row by row. The smaller tests look at the details
 * of single fixes, at a local code page and at an input that may be renamed. Parser, conversion
 * and name rules are the program's own, so a change in any of them can alter the fixes expected
 * here.
 */
#include "advisor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline.hpp"
#include "conversion.hpp"
#include "names.hpp"

namespace {

using Args = std::vector<std::string>;

// Shares the text's storage, so the span must not outlive it. run() relies on this: the conversion
// and the advisor read the same bytes through it.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A run as mirvex makes it, in memory: the command line read, the file
// converted when it is read, and what the advisor is told of it.
struct Ran {
  // advise() gets pointers to parsed and result, which is why both live in the Ran being built and
  // not in temporaries.
  cmdline::Parsed parsed;
  // Starts as the parser's result. A conversion to the calculator replaces it with its own, while
  // a run to the PC keeps the parser's.
  Result result;
  // Topics in the order they are gathered: those found while reading, those of the conversion,
  // then the variable's name and the folder's.
  std::vector<notes::Topic> noted;
  advisor::Advice advice;
};

// The bytes are those of the file named file; the other files named open too.
Ran run(const std::string& file, std::string_view text, const Args& args, const Args& others = {},
        const cmdline::LocalCodePage& local = {}, bool renames_input = false) {
  Ran ran;
  // Views into the strings of args, which therefore have to stay unchanged until advise() has
  // returned.
  const std::vector<std::string_view> seen(args.begin(), args.end());
  // Takes the place of the file system: a name can be read if it is the run's file or one of the
  // others. Parser and advisor are given the same function and so agree on which words name files.
  // With {"help"} and a file called help the advice is to convert it; without such a file it is
  // --help.
  const auto readable = [&](const std::string& name) {
    return name == file || std::find(others.begin(), others.end(), name) != others.end();
  };
  ran.parsed = cmdline::parse(seen, readable, local);
  ran.result = ran.parsed.result;
  // A command line that does not parse is not converted, but it still reaches the advisor with its
  // failed result and the file's bytes. That is how {"-ic", "notes.txt", "-z"} is tested.
  if (ran.parsed.result.ok()) {
    const Settings& settings = ran.parsed.settings;
    if (settings.direction == Direction::to_calc) {
      const conversion::ToCalc decided = conversion::decide(settings, bytes(text));
      ran.result = decided.result;
      // Notes are gathered without asking whether the conversion succeeded, so the advisor hears
      // of them for a refused text as well.
      for (const notes::Found* found : {&decided.while_read, &decided.notes})
        for (const notes::Note& note : *found) ran.noted.push_back(note.kind);
      // The names are judged here, apart from the notes that decide() returns. "my notes.txt" gets
      // its variable_name topic at this point, and the advisor answers it with -v mynotes.
      if (!names::calculator_takes_name(settings.varname))
        ran.noted.push_back(notes::Topic::variable_name);
      if (!names::calculator_takes_name(settings.folname))
        ran.noted.push_back(notes::Topic::folder_name);
    } else {
      // Of what to_pc() returns, just the notes are used; the converted text plays no part in the
      // advice.
      for (const notes::Note& note : conversion::to_pc(settings, bytes(text)).notes)
        ran.noted.push_back(note.kind);
    }
  }
  advisor::Run told;
  told.args = seen;
  // Pointers into ran, which must not move before advise() is done with them.
  told.parsed = &ran.parsed;
  told.result = &ran.result;
  told.noted = ran.noted;
  // The bytes go together with the name they belong to, since the words of a command line may name
  // something else or no file at all.
  told.bytes = bytes(text);
  told.bytes_of = file;
  told.readable = readable;
  told.local = local;
  told.renames_input = renames_input;
  // Called last, when every field of told is set and everything it refers to is still alive.
  ran.advice = advisor::advise(told);
  return ran;
}

// Keeps the order of the fixes, so a comparison checks their ranking as well as their words.
std::vector<Args> fixes_of(const advisor::Advice& advice) {
  std::vector<Args> found;
  for (const advisor::Fix& fix : advice.fixes) found.push_back(fix.args);
  return found;
}

const std::string cafe = "Caf\xC3\xA9";       // UTF-8
const std::string euro = "\xE2\x82\xAC";      // a character the calculator lacks
const std::string quotes = "\x93quoted\x94";  // Windows-1252 curly quotes
// The length is given because the bytes contain zeros: 8 up to the second line feed, 3 zeros and a
// CR, then 4 letters make 16.
const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const std::string delta_txt = "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1.txt";  // δελτα.txt

// Each row one run, as students and teachers make them; the fixes are
// those the advisor gives, best first, each of them tried. Where none
// converts, there are none.
TEST(Advisor, FixesForWhatPeopleRun) {
  struct Case {
    const char* why;
    std::string file;
    // The raw contents of the file, not yet decoded. A std::string can hold zero bytes, which the
    // UTF-16 and picture rows need.
    std::string text;
    Args args;
    // Each entry is a whole argument list and not a difference, so the words a fix should leave
    // alone are checked too, and so is the place where a new word goes in.
    std::vector<Args> fixes;
    Args others = {};
  };
  // Several rows turn on a name's limit of 8, counted in bytes without -u and in characters with
  // it. "\xC3\xA9t\xC3\xA9long" is 9 bytes but 7 characters, so -u alone makes it fit. The name
  // that starts with "a" and four Greek letters is cut after 8 bytes, in the middle of the fourth.
  // "caf\xC3\xA9 au lait" loses its blanks and then everything past the eighth character, which
  // leaves the four letters of the first word and "aula". "2nd law" loses its blank and gains a
  // leading n, giving "n2ndlaw".
  const Case cases[] = {
      // Advice that failed or garbled.
      {"a UTF-8 note given -w is read as UTF-8, its euro sign replaced, never -w -t",
       "notes.txt",
       cafe + " : 5 " + euro + "\r\n",
       {"-ic", "-w", "notes.txt"},
       {{"-ic", "-t", "notes.txt"}}},
      {"a Windows text refused under -w for its quotes: -w with -t",
       "win.txt",
       "Caf\xE9 " + quotes + " 5\x80\r\n",
       {"-ic", "win.txt", "-w"},
       {{"-ic", "win.txt", "-w", "-t"}}},
      {"a word that names no file is left out",
       "letter.txt",
       "Dear Ann\r\n",
       {"ic", "letter.txt"},
       {{"-ic", "letter.txt"}}},
      {"help, where no file has the name", "letter.txt", "Dear Ann\r\n", {"help"}, {{"--help"}}},
      {"and a file of that name is what it names",
       "help",
       "Dear Ann\r\n",
       {"help"},
       {{"-ic", "help"}}},
      {"help first, then the file",
       "letter.txt",
       "Dear Ann\r\n",
       {"help", "letter.txt"},
       {{"--help"}, {"-ic", "letter.txt"}}},
      {"a variable named like a text: -ip, by its bytes",
       "old.txt",
       "**TI92P*\x01",
       {"old.txt"},
       {{"-ip", "old.txt"}}},
      {"no file at all: the help", "", "", {"-u"}, {{"--help"}}},
      {"a UTF-8 text given alone is read as UTF-8, its lines kept",
       "notes.txt",
       cafe + " au lait\n",
       {"notes.txt"},
       {{"-ic", "notes.txt", "-u", "-l"}}},
      {"UTF-8 with a stray byte is refused by place, never read as Windows-1252",
       "notes.txt",
       "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 na\xC3\xAFve \xFF\r\n",
       {"-ic", "notes.txt", "-u"},
       {}},
      {"and with it no fix at all: -t does not mend a stray byte",
       "notes.txt",
       "x\xC2\xB2 \xE2\x89\xA4 4, 30\xC2\xB0 \xE9\r\n",
       {"-ic", "notes.txt", "-t"},
       {}},
      {"an undefined Windows-1252 byte: -t mends no byte",
       "win.txt",
       std::string(10, '\x80') + "\x81",
       {"-ic", "win.txt", "-w"},
       {}},
      {"a picture: no -t, no other reading", "photo.txt", png, {"-ic", "photo.txt", "-u"}, {}},
      {"nor, given both, in an encoding its bytes are not: the -w goes",
       "dump.txt",
       cafe + std::string("\0\x01", 2),
       {"-ic", "dump.txt", "-u", "-w"},
       {{"-ic", "dump.txt", "-u"}}},
      {"nor for what -w alone would read",
       "ctl.txt",
       "caf\xE9 \x01\r\n",
       {"-ic", "ctl.txt", "-u"},
       {}},
      // Advice where there was none.
      {"a short Notepad ANSI note under -u: -w",
       "memo.txt",
       "Caf\xE9 cr\xE8me\r\n",
       {"-ic", "memo.txt", "-u"},
       {{"-ic", "memo.txt", "-w"}}},
      {"and under -t: -w beside it",
       "memo.txt",
       "Caf\xE9 cr\xE8me\r\n",
       {"-ic", "memo.txt", "-t"},
       {{"-ic", "memo.txt", "-t", "-w"}}},
      {"a UTF-8 text given -w, which converts into other characters: -u",
       "notes.txt",
       cafe + "\r\n",
       {"-ic", "notes.txt", "-w"},
       {{"-ic", "notes.txt", "-u"}}},
      {"a name with a blank",
       "my notes.txt",
       "Hello\r\n",
       {"-ic", "my notes.txt"},
       {{"-ic", "my notes.txt", "-v", "mynotes"}}},
      {"a name that starts with a digit",
       "2nd law.txt",
       "F = m a\r\n",
       {"-ic", "2nd law.txt"},
       {{"-ic", "2nd law.txt", "-v", "n2ndlaw"}}},
      {"a name of curly quotes under -u, refused: the letters it keeps",
       "\xE2\x80\x9Cquotes\xE2\x80\x9D.txt",
       "x\r\n",
       {"-ic", "\xE2\x80\x9Cquotes\xE2\x80\x9D.txt", "-u"},
       {{"-ic", "\xE2\x80\x9Cquotes\xE2\x80\x9D.txt", "-u", "-v", "quotes"}}},
      {"a name too long in bytes: -u, which counts its characters, and spells it in UTF-8",
       "notes.txt",
       cafe + "\r\n",
       {"-ic", "notes.txt", "-v", "\xC3\xA9t\xC3\xA9long"},
       {{"-ic", "notes.txt", "-u", "-v", "\xC3\xA9t\xC3\xA9long"}}},
      {"a name of nothing the calculator takes",
       "\xF0\x9F\x98\x80 fun.txt",
       "x\r\n",
       {"-ic", "\xF0\x9F\x98\x80 fun.txt", "-u"},
       {{"-ic", "\xF0\x9F\x98\x80 fun.txt", "-u", "-v", "fun"}}},
      // Where names are their bytes, one beyond ASCII is stored as its own
      // letters by -u (-w for a Windows text); where -u keeps no name the
      // calculator takes, the letters it keeps, with -u where they need it.
      {"a Greek name of an ASCII text: -u",
       delta_txt,
       "plain\r\n",
       {"-ic", delta_txt},
       {{"-ic", delta_txt, "-u"}}},
      {"and of a Windows text: -w",
       delta_txt,
       "caf\xE9\r\n",
       {"-ic", delta_txt},
       {{"-ic", delta_txt, "-w"}}},
      {"a -v value beyond ASCII",
       "notes.txt",
       "plain\r\n",
       {"-ic", "notes.txt", "-v", "\xCE\xB4\xCE\xB5"},
       {{"-ic", "notes.txt", "-u", "-v", "\xCE\xB4\xCE\xB5"}}},
      {"a -f value beyond ASCII, too long in bytes",
       "notes.txt",
       "plain\r\n",
       {"-ic", "notes.txt", "-f", "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1"},
       {{"-ic", "notes.txt", "-u", "-f", "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1"}}},
      {"a name -u keeps no whole name of: the letters it keeps",
       "caf\xC3\xA9 au lait.txt",
       "plain\r\n",
       {"-ic", "caf\xC3\xA9 au lait.txt"},
       {{"-ic", "caf\xC3\xA9 au lait.txt", "-u", "-v",
         "caf\xC3\xA9"
         "aula"}}},
      {"and without -u where they are ASCII",
       "\xF0\x9F\x98\x80 fun.txt",
       "plain\r\n",
       {"-ic", "\xF0\x9F\x98\x80 fun.txt"},
       {{"-ic", "\xF0\x9F\x98\x80 fun.txt", "-v", "fun"}}},
      {"a UTF-8 text whose name, read as bytes, was cut inside a letter: the whole name",
       "a\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 x.txt",
       cafe + "\r\n",
       {"-ic", "a\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 x.txt"},
       {{"-ic", "a\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 x.txt", "-u"},
        {"-ic", "a\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 x.txt", "-u", "-v",
         "a\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4x"}}},
      {"a picture, which no -u reads: an ASCII name",
       delta_txt,
       png,
       {"-ic", delta_txt},
       {{"-ic", delta_txt, "-v", "notes"}}},
      {"no arguments at all", "", "", {}, {{"--help"}}},
      {"-help", "", "", {"-help"}, {{"--help"}}},
      {"-?", "", "", {"-?"}, {{"--help"}}},
      {"--hepl", "", "", {"--hepl"}, {{"--help"}}},
      {"-z is refused, and not taken for help: no fix",
       "notes.txt",
       "x\r\n",
       {"-ic", "notes.txt", "-z"},
       {}},
      {"-u and -w on a UTF-8 text: -w goes, never -u",
       "notes.txt",
       cafe + "\r\n",
       {"-ic", "notes.txt", "-u", "-w"},
       {{"-ic", "notes.txt", "-u"}}},
      {"-u and -w on a Windows text: -u goes",
       "win.txt",
       "Caf\xE9\r\n",
       {"-ic", "win.txt", "-u", "-w"},
       {{"-ic", "win.txt", "-w"}}},
      {"-w with -ip goes", "old.89t", "", {"-ip", "old.89t", "-w"}, {{"-ip", "old.89t"}}},
      {"on an ASCII text either may go",
       "notes.txt",
       "plain\r\n",
       {"-ic", "notes.txt", "-u", "-w"},
       {{"-ic", "notes.txt", "-u"}, {"-ic", "notes.txt", "-w"}}},
      {"-d, -p, -f and -v with -ip go",
       "old.89t",
       "",
       {"-ip", "old.89t", "-v", "x", "-d"},
       {{"-ip", "old.89t"}}},
      {"an output spec too long is cut before its extension",
       "n.txt",
       "x\r\n",
       {"-ic", "n.txt", "-o", std::string(80, 'o') + ".89t"},
       {{"-ic", "n.txt", "-o", std::string(74, 'o') + ".89t"}}},
      {"and not where it would name another folder",
       "n.txt",
       "x\r\n",
       {"-ic", "n.txt", "-o", std::string(80, 'd') + "/x.89t"},
       {}},
      {"an input spec too long is the file's own name",
       std::string(80, 'i') + ".txt",
       "x\r\n",
       {"-ic", std::string(80, 'i') + ".txt"},
       {}},
      {"a variable given -ic that does not convert: -ip, without what -ic alone takes",
       "old.txt",
       "**TI89**\x01",
       {"-ic", "old.txt", "-p", "50", "-v", "memo"},
       {{"-ip", "old.txt"}}},
      // The notes of a run that converted, each with the fix it calls for.
      {"LF lines and UTF-8 characters: one fix for both",
       "notes.txt",
       cafe + "\n",
       {"-ic", "notes.txt"},
       {{"-ic", "notes.txt", "-u", "-l"}}},
      {"a Windows text, read byte for byte",
       "win.txt",
       "Caf\xE9 " + quotes + "\r\n",
       {"-ic", "win.txt"},
       {{"-ic", "win.txt", "-w", "-t"}}},
      {"UTF-16 without -u",
       "u.txt",
       std::string("\xFF\xFEH\0i\0\r\0\n\0", 10),
       {"-ic", "u.txt"},
       {{"-ic", "u.txt", "-u"}}},
      {"a text back to the PC with its bytes above 0x7F",
       "v.89t",
       std::string(90, '\0') + " caf\xE9",
       {"-ip", "v.89t"},
       {{"-ip", "v.89t", "-u"}}},
      {"a file named like an option, given where the input stands",
       "-u",
       cafe + "\r\n",
       {"-ic", "-u", "-v", "memo"},
       {{"-ic", "-u", "-u", "-v", "memo"}}},
      // What no fix mends.
      {"a text too long, whatever it is read as",
       "long.txt",
       std::string(70000, 'a'),
       {"-ic", "long.txt"},
       {}},
      {"the cursor beyond the text", "short.txt", "abc\r\n", {"-ic", "short.txt", "-p", "9"}, {}},
      {"a bad position", "short.txt", "abc\r\n", {"-ic", "short.txt", "-p", "0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // No code page and no renaming are passed, so the defaults hold. This is why the row with an
    // input spec of 84 characters expects no fix: the file keeps its name.
    const Ran ran = run(c.file, c.text, c.args, c.others);
    // The lists are compared whole: an extra fix, a missing one or two in the wrong order fail the
    // row. For the ASCII text given -u and -w, dropping -w has to come before dropping -u.
    EXPECT_EQ(fixes_of(ran.advice), c.fixes);
  }
}

// What a fix changes is told as data, tried on the same bytes.
TEST(Advisor, FixesTellWhatTheyChange) {
  // -t lists each character it replaces once, with what it becomes.
  const Ran nearest =
      run("n.txt", "it\xE2\x80\x99s \xC2\xBD " + euro + ", \xC2\xBD\r\n", {"-ic", "n.txt", "-u"});
  // ASSERT and not EXPECT, because front() on an empty vector is undefined; a wrong count ends the
  // test here.
  ASSERT_EQ(nearest.advice.fixes.size(), 1u);
  const advisor::Fix& t = nearest.advice.fixes.front();
  EXPECT_EQ(t.kind, advisor::Kind::nearest);
  // Counts occurrences, while replacements lists distinct characters: one apostrophe, two halves
  // and one euro sign make 4 replaced but 3 entries.
  EXPECT_EQ(t.change.replaced, 4u);
  EXPECT_EQ(t.change.replacements, (std::vector<charset::Replacement>{
                                       {"\xE2\x80\x99", "'"}, {"\xC2\xBD", "1/2"}, {euro, "EUR"}}));
  EXPECT_TRUE(t.changes_characters());
  // A single edit: -t takes the place of -u, and no other word of the command line is touched.
  EXPECT_EQ(t.edits,
            (std::vector<advisor::Edit>{{advisor::Edit::Action::replace, "-t", "", "-u"}}));
  // -w in place of -u reads the text as Windows-1252, and changes no character.
  const Ran windows = run("w.txt", "Caf\xE9\r\n", {"/ic", "w.txt", "/u", "-o", "w.89t"});
  ASSERT_EQ(windows.advice.fixes.size(), 1u);
  const advisor::Fix& w = windows.advice.fixes.front();
  EXPECT_EQ(w.kind, advisor::Kind::windows1252);
  // The new option copies the style of the one it replaces, so /u becomes /w, in the same
  // position. The -o further on keeps its dash.
  EXPECT_EQ(w.args, (Args{"/ic", "w.txt", "/w", "-o", "w.89t"}));
  EXPECT_EQ(w.change.read_as, encodings::PcEncoding::windows1252);
  // Reading the bytes in another encoding is not a replacement: \xE9 is a letter of Windows-1252
  // and arrives as that letter, where -t would have put something else in its place.
  EXPECT_FALSE(w.changes_characters());
  // The lines kept and the name given; the notes it answers.
  const Ran named = run("my notes.txt", "a\nb\n", {"-ic", "my notes.txt"});
  // Guards the two index accesses below. The file raises two notes, its lone line feeds and the
  // blank in its name, and each gets a fix of its own.
  ASSERT_EQ(named.advice.fixes.size(), 2u);
  const advisor::Fix& lines = named.advice.fixes[0];
  EXPECT_TRUE(lines.change.lines_kept);
  EXPECT_EQ(lines.answers, std::vector{notes::Topic::lone_line_feeds});
  const advisor::Fix& name = named.advice.fixes[1];
  EXPECT_EQ(name.kind, advisor::Kind::variable_name);
  EXPECT_EQ(name.change.name, "mynotes");
  // Fixes build on those before them: the second command line already has the -l of the first, so
  // running the last one settles both notes.
  EXPECT_EQ(name.args, (Args{"-ic", "my notes.txt", "-l", "-v", "mynotes"}));
  // Although its command line includes -l, this fix claims just the note it adds an answer to; the
  // line feeds stay with the first fix.
  EXPECT_EQ(name.answers, std::vector{notes::Topic::variable_name});
  // A picture is no text.
  EXPECT_FALSE(run("photo.txt", png, {"-ic", "photo.txt"}).advice.text);
  // The counterpart of the picture: the flag is true for a plain text, so the check before it
  // cannot pass merely because the flag is never set.
  EXPECT_TRUE(run("n.txt", "x\r\n", {"-ic", "n.txt"}).advice.text);
}

// Where names are the bytes of a code page (Windows without -u), a name it
// cannot spell is stored with -u; the names the fixes give are ones it spells.
TEST(Advisor, NamesBeyondTheCodePage) {
  // Latin-1 for the test: every character below U+0100 is its byte.
  const cmdline::LocalCodePage latin1 = [](char32_t c) -> std::optional<std::string> {
    // An empty optional means that the page has no spelling for the character. The Greek delta,
    // U+03B4, ends up here.
    if (c >= 0x100) return std::nullopt;
    // One character gives one byte: U+00E9 becomes \xE9.
    return std::string(1, static_cast<char>(c));
  };
  const std::string delta = "\xCE\xB4\xCE\xB5\xCE\xBB\xCF\x84\xCE\xB1.txt";  // δελτα.txt
  // The page can spell none of the name's five Greek letters, so the name calls for -u although
  // the text is plain ASCII.
  const Ran greek = run(delta, "plain\r\n", {"-ic", delta}, {}, latin1);
  EXPECT_EQ(fixes_of(greek.advice), (std::vector<Args>{{"-ic", delta, "-u"}}));
  const Ran accented = run("caf\xC3\xA9.txt", "plain\r\n",
                           {"-ic", "caf\xC3\xA9.txt", "-v", "caf\xC3\xA9 noir"}, {}, latin1);
  // The page can spell the accented letter, so no -u is needed and the blank is the one thing
  // wrong. Without it the name has exactly 8 characters. The fix rewrites the value after -v in
  // place and, like the input, spells it in UTF-8 and not in the page's bytes.
  EXPECT_EQ(fixes_of(accented.advice),
            (std::vector<Args>{{"-ic", "caf\xC3\xA9.txt", "-v", "caf\xC3\xA9noir"}}));
}

// The page puts a file under the name it chooses: a spec too long is cut,
// and the input with it.
TEST(Advisor, ThePageRenamesAnInputTooLong) {
  // 76 letters and a 4-character extension make a spec of 80.
  const std::string name = std::string(76, 'n') + ".txt";
  // 74 letters and the extension make 78. The cut comes out of the stem, so the extension survives
  // whole, just as in the table's row for an output spec that is too long.
  const std::string cut = std::string(74, 'n') + ".txt";
  // The last argument sets renames_input, which permits a fix that changes the input's own name.
  // The table runs with false, and there a long input spec gets no fix.
  const Ran ran = run(name, "x\r\n", {"-ic", name}, {}, {}, true);
  ASSERT_EQ(ran.advice.fixes.size(), 1u);
  EXPECT_EQ(ran.advice.fixes[0].kind, advisor::Kind::fits);
  // The shortened spec stands where the input stood, and no option is added.
  EXPECT_EQ(ran.advice.fixes[0].args, (Args{"-ic", cut}));
  EXPECT_EQ(ran.advice.fixes[0].change.spec, cut);
  // Tells the caller that the file itself has to take the new name; the command line alone would
  // point to a file that does not exist under it.
  EXPECT_TRUE(ran.advice.fixes[0].change.renames_input);
}

}  // namespace
