// Black-box tests of -ip of a group file: every text written as a file of
// its own, every other variable told, the question for each existing file,
// the directory the texts go into, groups that cannot be used, and names
// that stay in their directory whatever the group holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "example_file.hpp"
#include "group_fixtures.hpp"
#include "run_program.hpp"
#include "settings.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using namespace testing_support::cli;
using namespace testing_support::groups;

const std::string note = "mirvex: note: ";

// The group is called backup.89g in the tests that use this line. The file is given by its bare
// name, even when -o sends it into another directory.
std::string converting_text(const std::string& variable, const std::string& file) {
  return "Converting from backup.89g (" + variable + ") to " + file + "\n";
}

// Two texts of one name in two folders, one other, a figure, a variable of
// a type without a name and an assembly program.
Bytes school_backup() {
  // The third value of a folder's row (type 0x1F) counts the rows after it that belong to the
  // folder: school takes notes and fig, main takes the last four. A variable with no folder row
  // before it is shown under main in the tests below.
  return laid_out({{0x1F, "school", 2, {}},
                   {0x0B, "notes", 0, stored_text("Hello\r\nWorld\r\n")},
                   {0x0E, "fig", 0, stored_other()},
                   {0x1F, "main", 4, {}},
                   {0x0B, "notes", 0, stored_text("main notes")},
                   {0x0B, "todo", 0, stored_text("buy milk\r\n")},
                   {0x25, "odd", 0, stored_other()},
                   {0x21, "prog", 0, stored_other()}});
}

TEST(GroupToPc, EveryTextIsWrittenAndEveryOtherVariableTold) {
  TempDir dir;
  dir.write("backup.89g", as_string(school_backup()));
  const Outcome run = run_mirvex({"-ip", "backup.89g"}, "", dir.path());
  EXPECT_EQ(run.out, banner + converting_text("school\\notes", "school.notes.txt") +
                         to_pc_progress + converting_text("main\\notes", "main.notes.txt") +
                         to_pc_progress + converting_text("main\\todo", "todo.txt") +
                         to_pc_progress +
                         "  3 texts written, 0 kept, 3 other variables passed over\n");
  // The notes go to the error stream in the order of the table. A type without a name is told by
  // its number, and passing variables over leaves the status at 0.
  EXPECT_EQ(run.err, note + "'school\\fig' is a figure, not a text: passed over\n" + note +
                         "'main\\odd' is a variable of type 0x25, not a text: passed over\n" +
                         note + "'main\\prog' is an assembly program, not a text: passed over\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"backup.89g", "main.notes.txt",
                                                     "school.notes.txt", "todo.txt"}));
  EXPECT_EQ(dir.read("school.notes.txt"), "Hello\r\nWorld\r\n");
  EXPECT_EQ(dir.read("main.notes.txt"), "main notes");
  EXPECT_EQ(dir.read("todo.txt"), "buy milk\r\n");
}

// One of each, and the singular forms.
TEST(GroupToPc, TheLastLineCountsInTheSingular) {
  TempDir dir;
  // No folder row is laid out here, so both variables are expected under main.
  dir.write(
      "backup.89g",
      as_string(laid_out({{0x0B, "memo", 0, stored_text("x")}, {0x0C, "s", 0, stored_other()}})));
  const Outcome run = run_mirvex({"-ip", "backup.89g"}, "", dir.path());
  EXPECT_EQ(run.out, banner + converting_text("main\\memo", "memo.txt") + to_pc_progress +
                         "  1 text written, 0 kept, 1 other variable passed over\n");
  EXPECT_EQ(run.err, note + "'main\\s' is a string, not a text: passed over\n");
  EXPECT_EQ(run.status, 0);
}

// -u, -l and -t act on every text as on one, and -u reads the names as the
// calculator's characters.
TEST(GroupToPc, TextOptionsActOnEveryText) {
  // alpha, and e acute: 0x80 and 0xE9 on the calculator.
  const Bytes file = laid_out({{0x0B, "\x80", 0, stored_text("caf\xE9\r\none")},
                               {0x0B, "b", 0, stored_text("two\r\nthree")}});
  struct Case {
    std::vector<std::string> options;
    std::string alpha_file, alpha_text, b_text, alpha_shown;
    bool high_bytes_note;  // bytes above 0x7F copied as they are
  };
  // With -u the name byte 0x80 becomes CE B1 and the E9 in the text becomes C3 A9, so there is
  // nothing left to note. With -l each CR LF becomes a single LF. The options combine freely, and
  // -t gives here what -u alone does.
  const Case cases[] = {
      {{}, "\x80.txt", "caf\xE9\r\none", "two\r\nthree", "\x80", true},
      {{"-l"}, "\x80.txt", "caf\xE9\none", "two\nthree", "\x80", true},
      {{"-u"}, "\xCE\xB1.txt", "caf\xC3\xA9\r\none", "two\r\nthree", "\xCE\xB1", false},
      {{"-u", "-l"}, "\xCE\xB1.txt", "caf\xC3\xA9\none", "two\nthree", "\xCE\xB1", false},
      {{"-t"}, "\xCE\xB1.txt", "caf\xC3\xA9\r\none", "two\r\nthree", "\xCE\xB1", false},
  };
  for (const Case& c : cases) {
    // Without -u a name's bytes are, on Windows, its ANSI code page's.
    if (c.high_bytes_note && testing_support::testing_windows()) continue;
    std::string trace;
    for (const std::string& option : c.options) trace += option + " ";
    SCOPED_TRACE(trace);
    TempDir dir;
    dir.write("backup.89g", as_string(file));
    std::vector<std::string> args = {"-ip", "backup.89g"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = run_mirvex(args, "", dir.path());
    // The variable is shown in the same characters as its file's name: the raw byte 0x80 without
    // -u, the UTF-8 alpha with it.
    EXPECT_EQ(run.out, banner + converting_text("main\\" + c.alpha_shown, c.alpha_file) +
                           to_pc_progress + converting_text("main\\b", "b.txt") + to_pc_progress +
                           "  2 texts written, 0 kept, 0 other variables passed over\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read(c.alpha_file), c.alpha_text);
    EXPECT_EQ(dir.read("b.txt"), c.b_text);
    // As for a single variable: the note for the text whose bytes it copied.
    EXPECT_EQ(run.err, c.high_bytes_note ? note +
                                               "this text holds bytes above 0x7F, copied byte for "
                                               "byte; -u writes them as UTF-8\n"
                                         : "");
  }
}

// Each existing file gets the question; a no keeps it and the run goes on.
TEST(GroupToPc, EachExistingFileIsAskedAbout) {
  const Bytes file = laid_out({{0x0B, "a", 0, stored_text("new a")},
                               {0x0B, "b", 0, stored_text("new b")},
                               {0x0B, "c", 0, stored_text("new c")}});
  struct Case {
    const char* keys;
    std::string a, b;
    std::string out;
    std::string err;
    int status;
  };
  // The program prints the answer after the question, so each case adds "y\n" or "n\n" to these
  // two. There is no c.txt beforehand, so its line runs straight on to the progress text.
  const std::string a = converting_text("main\\a", "a.txt") + question;
  const std::string b = converting_text("main\\b", "b.txt") + question;
  const std::string c = converting_text("main\\c", "c.txt") + to_pc_progress;
  // The keys are used up in the order of the texts, one for each file that exists. With "ny" a.txt
  // is kept, b.txt is replaced and c.txt is new: two written, one kept. A key other than y, such
  // as x or a capital N, counts as no and is printed as n. One kept file is enough for status 3,
  // although the other texts are written.
  const Case cases[] = {
      {"yy", "new a", "new b",
       banner + a + "y\n" + to_pc_progress + b + "y\n" + to_pc_progress + c +
           "  3 texts written, 0 kept, 0 other variables passed over\n",
       "", 0},
      {"ny", "old a", "new b",
       banner + a + "n\n" + b + "y\n" + to_pc_progress + c +
           "  2 texts written, 1 kept, 0 other variables passed over\n",
       "mirvex: 'a.txt' is kept: the answer was not y\n", 3},
      {"xN", "old a", "old b",
       banner + a + "n\n" + b + "n\n" + c +
           "  1 text written, 2 kept, 0 other variables passed over\n",
       "mirvex: 'a.txt' is kept: the answer was not y\nmirvex: 'b.txt' is kept: the answer was "
       "not y\n",
       3},
  };
  for (const Case& run_case : cases) {
    SCOPED_TRACE(run_case.keys);
    TempDir dir;
    dir.write("backup.89g", as_string(file));
    dir.write("a.txt", "old a");
    dir.write("b.txt", "old b");
    const Outcome run = run_mirvex({"-ip", "backup.89g"}, run_case.keys, dir.path());
    EXPECT_EQ(run.out, run_case.out);
    EXPECT_EQ(run.err, run_case.err);
    EXPECT_EQ(run.status, run_case.status);
    EXPECT_EQ(dir.read("a.txt"), run_case.a);
    EXPECT_EQ(dir.read("b.txt"), run_case.b);
    EXPECT_EQ(dir.read("c.txt"), "new c");
    // The list is the same for each set of keys, so a kept or replaced file leaves no extra file
    // behind.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.txt", "b.txt", "backup.89g", "c.txt"}));
  }
}

// -o names the directory the texts go into, which must be one.
TEST(GroupToPc, TheTextsGoIntoTheDirectoryOutNames) {
  const std::string file = as_string(
      laid_out({{0x0B, "memo", 0, stored_text("text")}, {0x0B, "more", 0, stored_text("more")}}));
  // A trailing slash or a leading ./ must not change the result or the printed lines, which show
  // the file's name without the directory.
  for (const std::string out : {"texts", "texts/", "./texts"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    dir.write("backup.89g", file);
    fs::create_directory(dir / "texts");
    const Outcome run = run_mirvex({"-ip", "backup.89g", "-o", out}, "", dir.path());
    EXPECT_EQ(run.out, banner + converting_text("main\\memo", "memo.txt") + to_pc_progress +
                           converting_text("main\\more", "more.txt") + to_pc_progress +
                           "  2 texts written, 0 kept, 0 other variables passed over\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(testing_support::read_file(dir / "texts" / "memo.txt"), "text");
    // entries() gives the names at the top of the directory, so this shows that no text was also
    // written beside the group. The texts themselves are read through their own path above.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"backup.89g", "texts"}));
  }
  struct Case {
    const char* why;
    std::string out;
  };
  // The directory is not created when it is missing, and an empty name does not stand for the
  // current one. In "texts/memo.txt" the parent exists, but the path as a whole must be a
  // directory. The refusal comes before the first converting line, so no text is started.
  const Case refused[] = {{"nothing there", "missing"},
                          {"a file", "memo.txt"},
                          {"a file of the directory", "texts/memo.txt"},
                          {"empty", ""}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("backup.89g", file);
    dir.write("memo.txt", "mine");
    fs::create_directory(dir / "texts");
    const Outcome run = run_mirvex({"-ip", "backup.89g", "-o", c.out}, "", dir.path());
    EXPECT_EQ(run.out, banner + create_error);
    EXPECT_EQ(run.err,
              "mirvex: '" + c.out + "' is not a directory: the texts of a group go into one\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(dir.read("memo.txt"), "mine");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"backup.89g", "memo.txt", "texts"}));
    // entries() does not look into texts, so its emptiness needs a check of its own.
    EXPECT_TRUE(fs::is_empty(dir / "texts"));
  }
}

// A group without a text, or with a table that does not hold together:
// status 14, and nothing is written.
TEST(GroupToPc, UnusableGroupsWriteNothing) {
  // The table of this group has three rows: row 1 is the folder main, row 2 is a and row 3 is b.
  // So row(4) is the place just after the table, which the cases below rely on. Adding a variable
  // here would shift those places and the entry numbers in the messages.
  const Bytes good = group_of({text_file("a", "main", "one"), text_file("b", "main", "two")});
  // Keeps the first size bytes, which must not be more than the group has, as the end iterator
  // would otherwise run past it.
  const auto cut = [&good](std::size_t size) {
    return as_string(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
  };
  // Changes a copy, so each case starts from the intact group. The cases aim it at the start of a
  // row, where the offset of that entry's data stands.
  const auto with32 = [&good](std::size_t at, std::uint32_t value) {
    Bytes file = good;
    put_le32(file, at, value);
    return as_string(file);
  };
  // The count is two bytes, low byte first, so writing the first one turns 1 into 2. The table is
  // then taken to be one entry longer than it is, and the A5 5A is not where it should end.
  std::string single_counting_two = testing_support::example::file;
  single_counting_two[varfile::entries_offset] = 2;
  const std::string damaged = "  group file is damaged: ";
  struct Case {
    const char* why;
    std::string file;
    std::string out;
  };
  // Each case breaks one thing, so the message shows which check found it. The overlap moves b's
  // data to two bytes after the start of a's. The folder's count of 3 is one more than the two
  // entries that follow it. The last case takes six bytes off the end of the file, which shortens
  // b, the last text, and leaves the table whole.
  const Case cases[] = {
      {"no text",
       as_string(laid_out({{0x0E, "fig", 0, stored_other()}, {0x12, "p", 0, stored_other()}})),
       "  group file holds no text variable\n"},
      {"one empty folder", as_string(laid_out({{0x1F, "work", 0, {}}})),
       "  group file holds no text variable\n"},
      // Once a single variable's file with a note, now what its count makes it.
      {"a variable's file that counts two", single_counting_two,
       damaged + "the table does not end in A5 5A\n"},
      {"cut in the table", cut(row(2) + 8), damaged + "entry 2 lies past the end\n"},
      {"cut after the table", cut(row(4) + 3),
       damaged + "the file's size and marker after the table lie past the end\n"},
      {"an offset past the end", with32(row(3), 0x7FFFFFFF),
       damaged + "the data of entry 3 lies past the end\n"},
      {"an offset within the table", with32(row(2), 16),
       damaged + "the data of entry 2 lies within the table\n"},
      {"overlapping texts", with32(row(3), le32_at(good, row(2)) + 2),
       damaged + "the data of entry 3 overlaps that of entry 2\n"},
      {"a folder past the table",
       [&good] {
         Bytes file = good;
         put_le16(file, row(1) + group_file::entry_count_offset, 3);
         return as_string(file);
       }(),
       damaged + "the folder of entry 1 counts past the table\n"},
      {"a text cut short", cut(good.size() - 6),
       damaged + "the data of entry 3 is too short for a text\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The directory given with -o exists and is usable, so the group itself is what fails. The
    // group must be checked as a whole before the first write: in the last case the text a is
    // intact, and still it must not appear.
    for (const bool into_directory : {false, true}) {
      TempDir dir;
      dir.write("backup.89g", c.file);
      fs::create_directory(dir / "texts");
      std::vector<std::string> args = {"-ip", "backup.89g"};
      if (into_directory) args.insert(args.end(), {"-o", "texts"});
      const Outcome run = run_mirvex(args, "", dir.path());
      // The reason is part of the normal output, after the banner, and the error stream stays
      // empty.
      EXPECT_EQ(run.out, banner + c.out);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, 14);
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"backup.89g", "texts"}));
      EXPECT_TRUE(fs::is_empty(dir / "texts"));
    }
  }
}

// Whatever names a group holds, its texts stay in their directory, each in
// a file of its own, and the lines show no control character.
TEST(GroupToPc, HostileNamesStayInTheDirectory) {
  // The first four rows have no folder before them and come under main. The names are chosen to
  // become alike once cleaned: "/" and "." both give _, and a/b, a\b and a:b all give a_b. Others
  // aim at a parent directory, a terminal's control sequence, a drive and a Windows device name.
  const Bytes file = laid_out({{0x0B, "..", 0, stored_text("1")},
                               {0x0B, "/", 0, stored_text("2")},
                               {0x0B, "../x", 0, stored_text("3")},
                               {0x0B, "\x1b]0;t\x07", 0, stored_text("4")},
                               {0x1F, "..", 2, {}},
                               {0x0B, "a/b", 0, stored_text("5")},
                               {0x0B, "a\\b", 0, stored_text("6")},
                               {0x1F, "/", 1, {}},
                               {0x0B, "a:b", 0, stored_text("7")},
                               {0x1F, "c:", 2, {}},
                               {0x0B, "nul", 0, stored_text("8")},
                               {0x0B, ".", 0, stored_text("9")}});
  // The group lies one level down, so a text that followed ".." out of its directory would land in
  // dir, where the check of entries() below finds it.
  TempDir dir;
  fs::create_directory(dir / "inner");
  dir.write("inner/backup.89g", as_string(file));
  const Outcome run = run_mirvex({"-ip", "backup.89g"}, "", dir / "inner");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The two variables that give _ are told apart by their folders, main._ and c_._, as are the a_b
  // of the folders ".." and "/". Two a_b remain in the folder "..", so the second gets ~2. A
  // control character is shown as ? in the line and becomes _ in the file's name. The name nul
  // gets a _ in front, as Windows keeps it for a device whatever the extension.
  EXPECT_EQ(run.out, banner + converting_text("main\\..", "__.txt") + to_pc_progress +
                         converting_text("main\\/", "main._.txt") + to_pc_progress +
                         converting_text("main\\../x", "_._x.txt") + to_pc_progress +
                         converting_text("main\\?]0;t?", "_]0;t_.txt") + to_pc_progress +
                         converting_text("..\\a/b", "__.a_b.txt") + to_pc_progress +
                         converting_text("..\\a\\b", "__.a_b~2.txt") + to_pc_progress +
                         converting_text("/\\a:b", "_.a_b.txt") + to_pc_progress +
                         converting_text("c:\\nul", "_nul.txt") + to_pc_progress +
                         converting_text("c:\\.", "c_._.txt") + to_pc_progress +
                         "  9 texts written, 0 kept, 0 other variables passed over\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"inner"});
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir / "inner"))
    written.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no set order, so both lists are sorted before they
  // are compared.
  std::sort(written.begin(), written.end());
  std::vector<std::string> expected = {"__.txt",     "main._.txt",   "_._x.txt",  "_]0;t_.txt",
                                       "__.a_b.txt", "__.a_b~2.txt", "_.a_b.txt", "_nul.txt",
                                       "c_._.txt",   "backup.89g"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
  // These names exist because of a clash, so their contents show that each text went to its own
  // file and none replaced another.
  EXPECT_EQ(testing_support::read_file(dir / "inner" / "__.a_b~2.txt"), "6");
  EXPECT_EQ(testing_support::read_file(dir / "inner" / "c_._.txt"), "9");
  EXPECT_EQ(testing_support::read_file(dir / "inner" / "main._.txt"), "2");
}

// A text's data that a single variable's file would be noted for is noted,
// naming the variable, and converted all the same.
TEST(GroupToPc, TextsAreNotedAsSingleVariablesAre) {
  // The last byte belongs to the stored checksum. Raising it by one, with the cast wrapping 255 to
  // 0, leaves the text intact but makes the sum wrong.
  Bytes notes = stored_text("hello");
  notes.back() = static_cast<std::uint8_t>(notes.back() + 1);  // the checksum
  Bytes todo = stored_text("buy");
  // The size is two bytes, high byte first, and this is the low one. For "buy" it should be 8: two
  // for the cursor, one line mark, three letters and two closing bytes. It now says 48. The size
  // is part of the sum as well, so this one change brings two notes, the size first and then the
  // checksum.
  todo[group_file::data_lead + 1] = 0x30;  // the size
  const Bytes file =
      laid_out({{0x1F, "school", 2, {}}, {0x0B, "notes", 0, notes}, {0x0B, "todo", 0, todo}});
  TempDir dir;
  dir.write("backup.89g", as_string(file));
  const Outcome run = run_mirvex({"-ip", "backup.89g"}, "", dir.path());
  EXPECT_EQ(run.out, banner + converting_text("school\\notes", "notes.txt") + to_pc_progress +
                         converting_text("school\\todo", "todo.txt") + to_pc_progress +
                         "  2 texts written, 0 kept, 0 other variables passed over\n");
  EXPECT_EQ(run.err, note + "the checksum of 'school\\notes' does not match its bytes\n" + note +
                         "the size field of 'school\\todo' disagrees with its data of 8 bytes\n" +
                         note + "the checksum of 'school\\todo' does not match its bytes\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("notes.txt"), "hello");
  EXPECT_EQ(dir.read("todo.txt"), "buy");
}

}  // namespace

namespace {

// -ic of several texts into one group file.
class TextsIntoAGroup : public ::testing::Test {
 protected:
  // The variable file -ic writes of the text alone, with the name and folder
  // the group gives it.
  static Bytes single(const TempDir& dir, const std::string& text, const std::string& name,
                      const std::vector<std::string>& options = {}) {
    // Works in the test's own directory under the names single.txt and single.var, so a test must
    // not use these itself. Both are removed before the return, as the tests that list the
    // directory afterwards expect to see their own files alone.
    dir.write("single.txt", text);
    std::vector<std::string> args = {"-ic", "single.txt", "-v", name, "-o", "single.var"};
    // The caller's options come last. They must name the model when it is not the TI-89, since the
    // extension .var does not tell it as a group's extension does.
    args.insert(args.end(), options.begin(), options.end());
    const Outcome run = run_mirvex(args, "y", dir.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    Bytes file = bytes(dir.read("single.var"));
    fs::remove(dir / "single.var");
    fs::remove(dir / "single.txt");
    return file;
  }

  static std::string converting_into(const std::string& file, const std::string& variable,
                                     const std::string& group) {
    // These are the lines of a file that was opened and measured. A file that fails earlier prints
    // fewer of them, so the failing cases below spell theirs out.
    return "Converting from " + file + " (" + variable + ") to " + group + "\n" +
           "  Files opened\n  Determined length of text\n";
  }

  // Printed once for the whole group, after the lines of its last file, and without a line end
  // after Done.
  static inline const std::string written = "  Wrote header\n  Copyed text\n  Done";
};

TEST_F(TextsIntoAGroup, EachFileIsAVariableOfTheGroup) {
  TempDir dir;
  dir.write("a.txt", "Hello\r\nWorld\r\n");
  dir.write("b.txt", "buy milk");
  dir.write("c.txt", "");
  const Outcome run =
      run_mirvex({"-ic", "a.txt", "b.txt", "c.txt", "-o", "notes.89g"}, "", dir.path());
  EXPECT_EQ(run.out, banner + converting_into("a.txt", "main\\a", "notes.89g") +
                         converting_into("b.txt", "main\\b", "notes.89g") +
                         converting_into("c.txt", "main\\c", "notes.89g") + written);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // The expected group is built from the variable files the program writes for each text alone, so
  // the texts in a group must be stored exactly as in single files. An empty text is a variable
  // like the others.
  const Bytes expected = group_of(
      {single(dir, "Hello\r\nWorld\r\n", "a"), single(dir, "buy milk", "b"), single(dir, "", "c")},
      std::string(default_description));
  EXPECT_EQ(bytes(dir.read("notes.89g")), expected);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "notes.89g"}));

  // And back: every text as it was.
  fs::create_directory(dir / "back");
  const Outcome back = run_mirvex({"-ip", "notes.89g", "-o", "back"}, "", dir.path());
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(testing_support::read_file(dir / "back" / "a.txt"), "Hello\r\nWorld\r\n");
  EXPECT_EQ(testing_support::read_file(dir / "back" / "b.txt"), "buy milk");
  EXPECT_EQ(testing_support::read_file(dir / "back" / "c.txt"), "");
}

// The options of a text act on each, -f gives the folder of all, -d the
// comment, and the extension the model, unless an option that agrees names it.
TEST_F(TextsIntoAGroup, TheOptionsActOnEveryText) {
  struct Case {
    std::vector<std::string> options;
    const char* group;
    const char* signature;
    std::vector<std::string> single_options;
  };
  // The extension gives the model in capitals or small letters, and -P and -V may repeat it. The
  // last list is for the single files: where the extension alone chose the model, as with n.92g,
  // it adds the option, here -9, or the two results would differ in their signature.
  const Case cases[] = {
      {{"-f", "school"}, "n.89g", "**TI89**", {"-f", "school"}},
      {{"-u", "-l"}, "n.92g", "**TI92**", {"-u", "-l", "-9"}},
      {{"-t", "-P"}, "N.9XG", "**TI92P*", {"-t", "-P"}},
      {{"-w"}, "n.v2G", "**TI92P*", {"-w", "-V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    TempDir dir;
    // The first text is valid UTF-8. The second is not: E9 opens a sequence of several bytes, and
    // the t after it cannot continue one.
    dir.write("a.txt", "caf\xC3\xA9\nline");
    dir.write("b.txt", "\xE9t\xE9\r\n");
    std::vector<std::string> args = {"-ic", "a.txt", "b.txt", "-o", c.group};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = run_mirvex(args, "", dir.path());
    // Picks the two cases that read the texts as UTF-8. With -f or -w the bytes of b.txt are
    // accepted and the first run succeeds.
    if (c.options == std::vector<std::string>{"-u", "-l"} || c.options.front() == "-t") {
      // b.txt is no UTF-8: it fails, and nothing is written.
      EXPECT_EQ(run.status, 13);
      // Compares from the last such note to the end, because other messages come before it. If the
      // note were missing, rfind would give npos and substr would throw, which also fails the
      // test.
      EXPECT_EQ(run.err.substr(run.err.rfind("mirvex: note: nothing")),
                "mirvex: note: nothing is written, as these files fail: 'b.txt'\n");
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.txt", "b.txt"}));
      // The same words in UTF-8. The failed run left no group behind, so the second run meets no
      // question and needs no key.
      dir.write("b.txt", "\xC3\xA9t\xC3\xA9\r\n");
      const Outcome again = run_mirvex(args, "", dir.path());
      EXPECT_EQ(again.status, 0) << again.out << again.err;
    } else {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    const std::string group = dir.read(c.group);
    EXPECT_EQ(group.substr(0, 8), c.signature);
    // The texts are read back from the directory, so b.txt is taken in the form that was
    // converted, after any rewrite above.
    const Bytes expected = group_of({single(dir, dir.read("a.txt"), "a", c.single_options),
                                     single(dir, dir.read("b.txt"), "b", c.single_options)},
                                    std::string(default_description));
    EXPECT_EQ(bytes(group), expected);
  }
  // The description typed with -d is the group's comment.
  TempDir dir;
  dir.write("a.txt", "one");
  dir.write("b.txt", "two");
  // The description is read as a line of input. Its space is dropped, and the eight characters
  // left are padded with 32 spaces to the full 40.
  const Outcome run =
      run_mirvex({"-ic", "a.txt", "b.txt", "-d", "-o", "n.89g"}, "Chapter 3\n", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(dir.read("n.89g").substr(varfile::description_offset, description_length),
            "Chapter3" + std::string(32, ' '));
}

// Names that clash end in numbers, and a note says which file is which.
TEST_F(TextsIntoAGroup, NamesThatClashAreNumbered) {
  TempDir dir;
  dir.write("Chapter 1 notes.txt", "one");
  dir.write("Chapter 2 notes.txt", "two");
  dir.write("my notes.txt", "three");
  const Outcome run = run_mirvex(
      {"-ic", "Chapter 1 notes.txt", "Chapter 2 notes.txt", "my notes.txt", "-o", "book.89g"}, "",
      dir.path());
  // The converting line shows at most 13 characters of the file's name. The variable's name is cut
  // to eight characters and loses its spaces: "Chapter 1 notes" gives "Chapter " and then Chapter.
  // The second file arrives at the same name and becomes Chapter1, which still fits in eight.
  EXPECT_EQ(run.out, banner + converting_into("Chapter 1 not", "main\\Chapter", "book.89g") +
                         converting_into("Chapter 2 not", "main\\Chapter1", "book.89g") +
                         converting_into("my notes.txt", "main\\mynotes", "book.89g") + written);
  EXPECT_EQ(run.err,
            "mirvex: note: the variables of the group: 'Chapter 1 notes.txt' as Chapter, 'Chapter "
            "2 notes.txt' as Chapter1, 'my notes.txt' as mynotes\n");
  EXPECT_EQ(run.status, 0);
  const group_file::Read read = group_file::read(bytes(dir.read("book.89g")));
  // The loop below reads through read.group, so the test must stop here if the file could not be
  // read as a group.
  ASSERT_TRUE(read.group);
  std::vector<std::string> names;
  for (const group_file::Variable& variable : read.group->variables) names.push_back(variable.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Chapter", "Chapter1", "mynotes"}));
}

// One file into a group is the file -ic writes of it.
TEST_F(TextsIntoAGroup, AGroupOfOneIsTheVariablesFile) {
  TempDir dir;
  dir.write("memo.txt", "a memo\r\n");
  const Outcome run = run_mirvex({"-ic", "memo.txt", "-o", "memo.89g"}, "", dir.path());
  EXPECT_EQ(run.out, banner + converting_into("memo.txt", "main\\memo", "memo.89g") + written);
  EXPECT_EQ(run.status, 0);
  // The two files are equal to the last byte, although one was asked for as a group and the other
  // as a variable.
  EXPECT_EQ(bytes(dir.read("memo.89g")), single(dir, "a memo\r\n", "memo"));
  // -v and -p name its variable as for one.
  const Outcome named =
      run_mirvex({"-ic", "memo.txt", "-v", "todo", "-p", "3", "-o", "todo.89g"}, "", dir.path());
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(bytes(dir.read("todo.89g")), single(dir, "a memo\r\n", "todo", {"-p", "3"}));
}

// What is refused writes nothing, and leaves an existing group as it was.
TEST_F(TextsIntoAGroup, WhatFailsWritesNothing) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string into = "Converting from ";
  // The cases follow the order of the checks. Wrong options and a missing first input stop the run
  // right after the banner. Later inputs are all tried, so that one note can name each that fails,
  // and the first failure gives the status and the final message: none.txt gives 1 although
  // long.txt alone would give 2. The bad.txt fails under -u, but without it, in the next case, it
  // is converted. The question comes last, once every text is known to be usable.
  const Case cases[] = {
      {"a model the extension contradicts",
       {"-ic", "a.txt", "b.txt", "-9", "-o", "old.89g"},
       5,
       banner + bad_option("-9"),
       "mirvex: -9 names another model than the extension of the output, which makes a group of "
       "that model: give none\n"},
      {"-v with several files",
       {"-ic", "a.txt", "b.txt", "-v", "x", "-o", "old.89g"},
       5,
       banner + bad_option("-v"),
       "mirvex: -v is for one variable, and the group holds one for each file, named after it\n"},
      {"-p with several files",
       {"-ic", "a.txt", "b.txt", "-p", "2", "-o", "old.89g"},
       5,
       banner + bad_option("-p"),
       "mirvex: -p is for one variable, and the group holds one for each file, named after it\n"},
      {"a bad option in the loop",
       {"-ic", "a.txt", "b.txt", "-z", "-o", "old.89g"},
       5,
       banner + bad_option("-z"),
       "mirvex: note: for the options, run: mirvex --help\n"},
      {"the first input missing",
       {"-ic", "none.txt", "a.txt", "-o", "old.89g"},
       1,
       banner + not_found,
       "mirvex: cannot read 'none.txt': No such file or directory\n"},
      // The first file that fails decides; every one is named.
      {"texts that fail",
       {"-ic", "a.txt", "none.txt", "long.txt", "-u", "bad.txt", "-o", "old.89g"},
       1,
       banner + converting_into("a.txt", "main\\a", "old.89g") + into +
           "none.txt (main\\none) to old.89g\n" + into +
           "long.txt (main\\long) to old.89g\n  Files opened\n" + into +
           "bad.txt (main\\bad) to old.89g\n  Files opened\n" + not_found,
       "mirvex: note: nothing is written, as these files fail: 'none.txt' 'long.txt' 'bad.txt'\n"
       "mirvex: cannot read 'none.txt': No such file or directory\n"},
      {"a text too long first",
       {"-ic", "a.txt", "long.txt", "bad.txt", "-o", "old.89g"},
       2,
       banner + converting_into("a.txt", "main\\a", "old.89g") + into +
           "long.txt (main\\long) to old.89g\n  Files opened\n" +
           converting_into("bad.txt", "main\\bad", "old.89g") +
           "  text can not be longer than 65509 characters\n",
       "mirvex: note: nothing is written, as these files fail: 'long.txt'\n"},
      {"a file spec too long",
       {"-ic", "a.txt", std::string(79, 'n'), "-o", "old.89g"},
       8,
       banner + converting_into("a.txt", "main\\a", "old.89g") + into + std::string(13, 'n') +
           " (main\\nnnnnnnn) to old.89g\n" + "  file spec must be 78 characters or less\n",
       "mirvex: note: nothing is written, as these files fail: '" + std::string(79, 'n') + "'\n"},
      {"the output among the inputs",
       {"-ic", "a.txt", "old.89g", "-o", "old.89g"},
       3,
       banner + converting_into("a.txt", "main\\a", "old.89g") + into +
           "old.89g (main\\old) to old.89g\n" + create_error,
       "mirvex: note: nothing is written, as these files fail: 'old.89g'\n"
       "mirvex: 'old.89g' is the input itself\n"},
      {"the question answered no",
       {"-ic", "a.txt", "b.txt", "-o", "old.89g"},
       3,
       banner + converting_into("a.txt", "main\\a", "old.89g") +
           converting_into("b.txt", "main\\b", "old.89g") + question + "n\n" + create_error,
       "mirvex: 'old.89g' is kept: the answer was not y\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("a.txt", "one");
    dir.write("b.txt", "two");
    // One character more than the 65509 a text may have.
    dir.write("long.txt", std::string(65510, 'x'));
    dir.write("bad.txt", "\xFF");
    dir.write("old.89g", "the old group");
    // The key n is there for the last case. The others must end before the question, or it would
    // show in their output.
    const Outcome run = run_mirvex(c.args, "n", dir.path());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    // The old group must survive each failure, and the list below shows that no half-written file
    // is left beside it.
    EXPECT_EQ(dir.read("old.89g"), "the old group");
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"a.txt", "b.txt", "bad.txt", "long.txt", "old.89g"}));
  }
  // A yes replaces it.
  TempDir dir;
  dir.write("a.txt", "one");
  dir.write("b.txt", "two");
  dir.write("old.89g", "the old group");
  const Outcome run = run_mirvex({"-ic", "a.txt", "b.txt", "-o", "old.89g"}, "y", dir.path());
  EXPECT_EQ(run.out, banner + converting_into("a.txt", "main\\a", "old.89g") +
                         converting_into("b.txt", "main\\b", "old.89g") + question + "y\n" +
                         written);
  EXPECT_EQ(run.status, 0);
  // Tells the new group from the old content, which was plain text. The exact bytes of a group are
  // compared in the tests above.
  EXPECT_TRUE(group_file::is_group(bytes(dir.read("old.89g"))));
}

}  // namespace
