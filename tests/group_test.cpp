/*
 * Checks group files from their bytes up to the command line: telling a group from a single
 * variable, writing one, reading it back, naming what is wrong with a damaged table, and choosing
 * names for files and variables. The groups to read come from group_of, which uses the program's
 * own writer, or from laid_out, which can also hold arrangements such as variables beyond their
 * folder's count. Many tests run a table of cases, often copies of one good file with a single
 * field changed, and trace each by its reason. The later tests give argument lists to
 * cmdline::parse and look at the members, names and refusals it returns. No state is shared
 * between tests, so each can run alone.
 */
#include "group.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cmdline.hpp"
#include "group_fixtures.hpp"
#include "varfile.hpp"

namespace {

using Damage = group_file::Damage;
using namespace testing_support::groups;

// is_group decides from the first 82 bytes: 60 before the table, one entry of 16 and the 6 that
// close a table. It does not promise that read succeeds; the 82-byte case says two entries but has
// room for one, and still counts as a group.
TEST(GroupFile, IsToldFromASingleVariableByItsCountAndFirstType) {
  const Bytes single = text_file("AB\r\n", "main", "notes");
  // Overwrites bytes in a copy of the single file, so each case differs from a valid file in one
  // place. The length of the text passed decides how many bytes change: "\x02" sets the count's
  // low byte and leaves its high byte zero.
  const auto with = [&](std::size_t at, std::string_view put) {
    Bytes file = single;
    std::copy(put.begin(), put.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
  };
  struct Case {
    const char* why;
    Bytes file;
    bool group;
  };
  const Bytes two = with(group_file::count_offset, "\x02");
  // A count of one needs the first entry's type to decide, a larger count does not. The bytes 00
  // 01 are a count of 256, whose low byte alone would read as no entry at all. Values holding a
  // zero byte are given with a length, since a string_view made from a plain literal stops at the
  // first zero.
  const Case cases[] = {
      {"a single text variable", single, false},
      {"two entries", two, true},
      {"a count above 255", with(group_file::count_offset, std::string_view("\x00\x01", 2)), true},
      {"one entry, a folder", with(varfile::type_offset, "\x1F"), true},
      {"no entry", with(group_file::count_offset, std::string_view("\x00", 1)), false},
      {"a backup, one entry of type 0x1D", with(varfile::type_offset, "\x1D"), false},
      {"no signature", with(0, "**TI83**"), false},
      {"81 bytes", Bytes(two.begin(), two.begin() + 81), false},
      {"82 bytes", Bytes(two.begin(), two.begin() + 82), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(group_file::is_group(c.file), c.group);
  }
  // The signature is replaced as well as the count, because a group for another model must be
  // recognised by the same rule.
  Bytes voyage = with(group_file::count_offset, "\x03");
  std::copy_n("**V200**", 8, voyage.begin());
  EXPECT_TRUE(group_file::is_group(voyage));
}

// Two texts in one folder, every byte with the field it belongs to.
TEST(GroupFile, WrittenFromTextsIsByteExact) {
  const Bytes a = text_file("A", "school", "one");
  const Bytes b = text_file("", "school", "two");
  const Bytes file = group_of({a, b}, "two texts");
  Bytes expected;
  // Takes ints so that values such as 0xE0 can be listed without a cast each; the narrowing to a
  // byte happens here.
  const auto add = [&expected](std::initializer_list<int> values) {
    for (const int value : values) expected.push_back(static_cast<std::uint8_t>(value));
  };
  const auto add_text = [&expected](std::string_view text) {
    expected.insert(expected.end(), text.begin(), text.end());
  };
  add_text("**TI89**");
  add({0x01, 0x00});
  add({0, 0, 0, 0, 0, 0, 0, 0});  // no default folder, as link software writes it
  add_text("two texts                               ");  // the comment, 40 bytes
  add({0x03, 0x00});                                     // a folder and two variables
  // 60 bytes come before the table, three entries take 48 and the size and marker take 6, so the
  // data begins at 60 + 48 + 6 = 114. The folder has no data of its own and repeats the offset of
  // the variable after it.
  add({0x72, 0x00, 0x00, 0x00});  // the folder: the offset of its first variable, 114
  // The length of 8 is given because the name is padded with zeros to fill its field; without it
  // the padding would be lost and every later byte would move.
  add_text(std::string_view("school\0\0", 8));
  add({0x1F, 0x00, 0x02, 0x00});  // folder type, no attribute, two variables
  add({0x72, 0x00, 0x00, 0x00});  // one at 114
  add_text(std::string_view("one\0\0\0\0\0", 8));
  add({0x0B, 0x00, 0x00, 0x00});
  // The first text takes 14 bytes: 4 of lead, 2 of size, 2 of cursor, the mark, one letter, the
  // zero, the closing byte and 2 of checksum. So the second begins at 114 + 14 = 128, and its 13
  // bytes bring the file to 141.
  add({0x80, 0x00, 0x00, 0x00});  // two at 128
  add_text(std::string_view("two\0\0\0\0\0", 8));
  add({0x0B, 0x00, 0x00, 0x00});
  add({0x8D, 0x00, 0x00, 0x00});  // the file's size, 141
  add({0xA5, 0x5A});
  // one: the lead, its size (6 bytes follow), the cursor, the mark, A, the
  // zero, the closing byte and the checksum, 0x0148.
  add({0, 0, 0, 0, 0x00, 0x06, 0x00, 0x01, 0x20, 'A', 0x00, 0xE0, 0x48, 0x01});
  // two: an empty text, checksum 0x0106.
  add({0, 0, 0, 0, 0x00, 0x05, 0x00, 0x01, 0x20, 0x00, 0xE0, 0x06, 0x01});
  // A checksum adds the bytes from the size through the closing byte: 0x06 + 0x01 + 0x20 + 0x41 +
  // 0xE0 = 0x0148 for the first text. It is stored low byte first, while the size before it is
  // stored high byte first, so the two fields can't be read by one helper.
  EXPECT_EQ(file, expected);
}

TEST(GroupFile, OfOneIsTheSingleVariableFile) {
  const Bytes single = text_file("AB\r\nC\r\n", "work", "memo", targets::TI92P);
  // With one file, write gives back that file unchanged, comment and all. Tests that need a real
  // group must therefore pass at least two files to group_of.
  EXPECT_EQ(group_of({single}, "ignored: the file's own description stays"), single);
}

TEST(GroupFile, ReadBackGivesEveryTextInItsFolder) {
  const Bytes one = text_file("first\r\nline\r\n", "school", "notes");
  const Bytes two = text_file("second", "school", "todo");
  const Bytes three = text_file("third", "main", "notes");
  const Bytes file = group_of({one, two, three}, "comment");
  ASSERT_TRUE(group_file::is_group(file));
  const group_file::Read read = group_file::read(file);
  ASSERT_TRUE(read.group);
  const group_file::Group& found = *read.group;
  EXPECT_EQ(found.target, targets::TI89);
  // The comment field is 40 bytes and read returns it with its padding: 7 letters and 33 blanks.
  EXPECT_EQ(found.comment, "comment" + std::string(33, ' '));
  EXPECT_FALSE(found.size_differs);
  struct Expected {
    std::size_t entry;
    std::string folder, name, text;
  };
  // Entry numbers count from 1 and include the folder entries, which is why the variables are 2, 3
  // and 5 and not 1, 2 and 3.
  const Expected expected[] = {{2, "school", "notes", "first\r\nline\r\n"},
                               {3, "school", "todo", "second"},
                               {5, "main", "notes", "third"}};
  // Stops the test here if the count is wrong, since the loop below indexes the variables without
  // a check of its own.
  ASSERT_EQ(found.variables.size(), 3u);
  const Bytes* files[] = {&one, &two, &three};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const group_file::Variable& variable = found.variables[i];
    EXPECT_EQ(variable.entry, expected[i].entry);
    EXPECT_EQ(variable.folder, expected[i].folder);
    EXPECT_EQ(variable.name, expected[i].name);
    EXPECT_EQ(variable.type, varfile::text_type);
    // Its bytes are those after the header of its single-variable file.
    EXPECT_EQ(Bytes(variable.stored.begin(), variable.stored.end()),
              Bytes(files[i]->begin() + varfile::data_offset, files[i]->end()));
    // Text comes back with its CR LF line ends as they went in, so writing and reading are exact
    // inverses for these texts.
    const group_file::Text text = group_file::text_of(variable);
    EXPECT_EQ(text.pc, bytes(expected[i].text));
    EXPECT_FALSE(text.size_differs || text.unterminated || text.checksum_differs);
  }
}

// Variables before any folder entry are in the header's folder, or in main;
// each other is in the folder of the last folder entry before it.
TEST(GroupFile, VariablesAreInTheFolderBeforeThem) {
  // The folder entries are 2, 5 and 6. Folder empty has a count of 0 and is followed at once by
  // work, so no variable may end up in it. Entry 8 lies beyond the one variable work counts, which
  // shows that position in the table, not the count, decides the folder.
  const std::vector<Entry> entries = {
      {0x0B, "first", 0, stored_text("a")},
      {0x1F, "school", 2, {}},
      {0x0B, "notes", 0, stored_text("b")},
      {0x0E, "fig", 0, stored_other()},
      {0x1F, "empty", 0, {}},
      {0x1F, "work", 1, {}},
      {0x0B, "todo", 0, stored_text("c")},
      // Past its folder's count: it stays in the folder before it.
      {0x0B, "more", 0, stored_text("d")},
  };
  struct Case {
    std::string_view header_folder;
    const char* first_folder;
  };
  // The same table is laid out twice: with an empty header folder the first variable falls to
  // main, with home in the header it goes there. The entries after a folder entry must not be
  // affected by the header.
  for (const Case& c : {Case{{}, "main"}, Case{"home", "home"}}) {
    SCOPED_TRACE(c.first_folder);
    const Bytes file = laid_out(entries, c.header_folder);
    ASSERT_TRUE(group_file::is_group(file));
    const group_file::Read read = group_file::read(file);
    // Shows the kind of damage and the entry on failure, as a refused table would otherwise give
    // no hint of which rule it broke.
    ASSERT_TRUE(read.group) << static_cast<int>(read.damage.kind) << " " << read.damage.entry;
    const std::vector<group_file::Variable>& found = read.group->variables;
    ASSERT_EQ(found.size(), 5u);
    const struct {
      std::size_t entry;
      const char* folder;
      const char* name;
      std::uint8_t type;
    } expected[] = {{1, c.first_folder, "first", 0x0B},
                    {3, "school", "notes", 0x0B},
                    {4, "school", "fig", 0x0E},
                    {7, "work", "todo", 0x0B},
                    {8, "work", "more", 0x0B}};
    for (std::size_t i = 0; i < found.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(found[i].entry, expected[i].entry);
      EXPECT_EQ(found[i].folder, expected[i].folder);
      EXPECT_EQ(found[i].name, expected[i].name);
      EXPECT_EQ(found[i].type, expected[i].type);
    }
    EXPECT_EQ(group_file::text_of(found[0]).pc, bytes("a"));
    EXPECT_EQ(group_file::text_of(found[4]).pc, bytes("d"));
    // A variable that is no text is handed over as its stored bytes, lead and checksum included,
    // without being interpreted.
    EXPECT_EQ(Bytes(found[2].stored.begin(), found[2].stored.end()), stored_other());
  }
  // A folder of one entry and nothing in it is a group that holds no variable.
  const Bytes lone_folder = laid_out({{0x1F, "x", 0, {}}});
  // One folder entry and no data makes a file of 60 + 16 + 6 = 82 bytes, the shortest that
  // is_group accepts. An empty list of variables is a valid result and not damage.
  EXPECT_TRUE(group_file::is_group(lone_folder));
  const group_file::Read empty = group_file::read(lone_folder);
  ASSERT_TRUE(empty.group);
  EXPECT_TRUE(empty.group->variables.empty());
}

// Every field of the table cut off or pushed past the end, and the other
// ways a table may not hold together.
TEST(GroupFile, DamagedTablesAreToldByWhatIsWrong) {
  // Entries: folder school (1), notes (2), todo (3), folder main (4), memo (5).
  const Bytes good =
      group_of({text_file("first", "school", "notes"), text_file("second", "school", "todo"),
                text_file("third", "main", "memo")});
  // Five entries put the table's end at 60 + 5 * 16 = 140 and the data at 146. The texts take 18,
  // 19 and 18 bytes, so they begin at 146, 164 and 183, and the file is 201 bytes long. The cases
  // below depend on these places; changing a text moves them.
  const std::size_t table_end = row(6);
  const std::uint32_t offset2 = le32_at(good, row(2));
  const std::uint32_t offset3 = le32_at(good, row(3));
  // Shortens the file without touching the size recorded in it. The expected damage is about the
  // part that is missing, not about the recorded size no longer agreeing.
  const auto cut = [&](std::size_t size) {
    return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  const auto with16 = [&](std::size_t at, unsigned value) {
    Bytes file = good;
    put_le16(file, at, value);
    return file;
  };
  const auto with32 = [&](std::size_t at, std::uint32_t value) {
    Bytes file = good;
    put_le32(file, at, value);
    return file;
  };
  using Cause = Damage::Cause;
  // An entry of 0 means that the damage belongs to no single entry, as entries count from 1. The
  // other entry is set for an overlap, where it names the earlier variable whose data is run into.
  struct Case {
    const char* why;
    Bytes file;
    Cause kind;
    std::size_t entry = 0;
    std::size_t other = 0;
  };
  // The marker bytes A5 5A read as 0x5AA5 low byte first, so 0xA55A is the swapped pair. Room is
  // judged in steps: 7 bytes up to the next variable are an overlap, while 12 bytes fit a variable
  // but not a text, whose least is 13. Likewise 7 bytes before the file's end are past the end,
  // and 9 are too short for a text. The last case is all zeros, so its size must be looked at
  // before its contents.
  const Case cases[] = {
      {"cut before the count", cut(59), Cause::entry_past_end, 1},
      {"cut in entry 1", cut(row(1) + 3), Cause::entry_past_end, 1},
      {"cut in entry 3's name", cut(row(3) + 6), Cause::entry_past_end, 3},
      {"cut in entry 5's count", cut(row(5) + 15), Cause::entry_past_end, 5},
      {"cut in the file's size", cut(table_end + 2), Cause::table_end_past_end},
      {"cut in the marker", cut(table_end + 5), Cause::table_end_past_end},
      // The ninth entry would end at 204, past the file's 201 bytes.
      {"a count past the end", with16(group_file::count_offset, 0xFFFF), Cause::entry_past_end, 9},
      {"a count one more", with16(group_file::count_offset, 6), Cause::no_marker},
      {"a count one less", with16(group_file::count_offset, 4), Cause::no_marker},
      {"no marker", with16(table_end + 4, 0x0000), Cause::no_marker},
      {"the marker's bytes the wrong way", with16(table_end + 4, 0xA55A), Cause::no_marker},
      {"half the marker", with16(table_end + 4, 0x00A5), Cause::no_marker},
      {"a folder's count past the table", with16(row(4) + group_file::entry_count_offset, 2),
       Cause::folder_past_table, 4},
      {"a folder's count at its most", with16(row(1) + group_file::entry_count_offset, 0xFFFF),
       Cause::folder_past_table, 1},
      {"an offset pushed past the end", with32(row(5), 0xFFFFFFFF), Cause::data_past_end, 5},
      {"an offset at the end", with32(row(5), static_cast<std::uint32_t>(good.size())),
       Cause::data_past_end, 5},
      {"an offset too near the end", with32(row(5), static_cast<std::uint32_t>(good.size() - 7)),
       Cause::data_past_end, 5},
      {"an offset within the table", with32(row(2), static_cast<std::uint32_t>(table_end)),
       Cause::data_in_table, 2},
      {"an offset of zero", with32(row(3), 0), Cause::data_in_table, 3},
      {"an offset within the data before", with32(row(3), offset2 + 7), Cause::overlap, 3, 2},
      {"offsets out of order", with32(row(5), offset3 - 1), Cause::overlap, 5, 3},
      {"the same offset twice", with32(row(3), offset2), Cause::overlap, 3, 2},
      {"a text too short for its data", with32(row(3), offset2 + 12), Cause::too_short_for_text, 2},
      {"the last text cut short", cut(good.size() - 9), Cause::too_short_for_text, 5},
      {"cut before the data", cut(table_end + 6), Cause::data_past_end, 2},
      {"cut in the second text's lead", cut(offset3 + 2), Cause::data_past_end, 3},
      {"longer than any group", Bytes(group_file::max_file_size + 1, 0), Cause::too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const group_file::Read read = group_file::read(c.file);
    ASSERT_FALSE(read.group);
    EXPECT_EQ(read.damage.kind, c.kind);
    EXPECT_EQ(read.damage.entry, c.entry);
    EXPECT_EQ(read.damage.other, c.other);
  }
}

// What is not so of a text's data is told as for a single variable's file,
// and what that accepts silently is accepted here.
TEST(GroupFile, TextsAreCheckedAsSingleVariables) {
  // Adds a second variable because a group of one would come back as the plain file. Both are in
  // main, so the table is the folder (1), the text under test (2) and the other (3). An empty file
  // asks for one made from the given text.
  const auto text_in_group = [](Bytes file, std::string_view text = "hello") {
    const Bytes other = text_file("x", "main", "other");
    return group_of({file.empty() ? text_file(text, "main", "notes") : file, other});
  };
  const Bytes good = text_in_group({});
  const std::size_t at = le32_at(good, row(2));  // the first text's stored bytes
  // The next variable's offset is where this text ends, so end - at is its stored length, 18 for
  // "hello". The last byte of its checksum is then at 17 and its zero at 14, reached as end - at -
  // 4.
  const std::size_t end = le32_at(good, row(3));
  const auto with = [&](std::size_t offset, std::uint8_t value) {
    Bytes file = good;
    file[at + offset] = value;
    return file;
  };
  // A checksum that counts 255 more, for a text whose length ends in 252 to
  // 255, where the size is one short.
  Bytes carried = text_file(std::string(252, 'a'), "main", "notes");
  // The correct size is 252 + 5 = 257, bytes 01 01. Taking one from the low byte gives 01 00, so
  // nothing has to be borrowed from the high byte.
  carried[varfile::data_size_offset + 1] =
      static_cast<std::uint8_t>(carried[varfile::data_size_offset + 1] - 1);
  {
    unsigned sum = 0;
    // Adds from the size field up to, but not including, the two checksum bytes. The size must
    // already be changed, as it is part of the sum: 24702 here, and with 255 more 24957, or
    // 0x617D, stored as 7D 61.
    for (std::size_t i = varfile::data_size_offset; i < carried.size() - 2; ++i) sum += carried[i];
    sum += 255;
    carried[carried.size() - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    carried[carried.size() - 1] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
  }
  struct Case {
    const char* why;
    Bytes file;
    std::string pc;
    bool sizes, unterminated, checksum;
  };
  const std::size_t size_at = group_file::data_lead;
  // The size of "hello" is 10. A 9 is accepted without a note about the size, but as the size is
  // part of the checksum, that no longer agrees; 0x30 upsets both. A size one short passes without
  // any note when the checksum is also 255 above, as in the carried text.
  const Case cases[] = {
      {"as written", good, "hello", false, false, false},
      {"a size one short", with(size_at + 1, 0x09), "hello", false, false, true},
      {"a size far off", with(size_at + 1, 0x30), "hello", true, false, true},
      {"a checksum off", with(end - at - 1, 0x77), "hello", false, false, true},
      {"a size one short and the checksum 255 above", text_in_group(carried), std::string(252, 'a'),
       false, false, false},
      // The zero becomes a byte of the text, which runs on through the
      // closing byte and the checksum.
      {"no zero", with(end - at - 4, 'x'), "", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const group_file::Read read = group_file::read(c.file);
    ASSERT_TRUE(read.group);
    const group_file::Text text = group_file::text_of(read.group->variables.front());
    // An unterminated text has no listed content to compare with, since it runs on into the bytes
    // after it. What it gives is compared after the loop with what decode gives.
    if (!c.unterminated) {
      EXPECT_EQ(text.pc, bytes(c.pc));
    }
    EXPECT_EQ(text.size_differs, c.sizes);
    EXPECT_EQ(text.unterminated, c.unterminated);
    EXPECT_EQ(text.checksum_differs, c.checksum);
  }
  // The unterminated text gives what a single variable's file gives: its
  // bytes to the end of what it holds.
  const Bytes unterminated = with(end - at - 4, 'x');
  const group_file::Text text =
      group_file::text_of(group_file::read(unterminated).group->variables.front());
  // A header of zeros puts the stored bytes at the place where decode looks for them, so both
  // readers get the same bytes and must give the same text, including the part past the missing
  // zero.
  Bytes single(varfile::data_offset, 0);
  single.insert(single.end(), unterminated.begin() + static_cast<std::ptrdiff_t>(at),
                unterminated.begin() + static_cast<std::ptrdiff_t>(end));
  EXPECT_EQ(text.pc, varfile::decode(single));
}

TEST(GroupFile, TypesAreNamedForTheNotes) {
  const std::pair<std::uint8_t, const char*> named[] = {{0x00, "expression"},
                                                        {0x04, "list"},
                                                        {0x06, "matrix"},
                                                        {0x0A, "data"},
                                                        {0x0B, "text"},
                                                        {0x0C, "string"},
                                                        {0x0D, "graph database"},
                                                        {0x0E, "figure"},
                                                        {0x10, "picture"},
                                                        {0x12, "program"},
                                                        {0x13, "function"},
                                                        {0x14, "macro"},
                                                        {0x21, "assembly program"}};
  for (const auto& [type, name] : named) EXPECT_EQ(group_file::type_name(type), name);
  // These types have no name, and among them is 0x1F, the folder's. They are kept as int so that a
  // failure prints a number; a one-byte type would be printed as a character.
  for (const int type : {0x01, 0x1D, 0x1F, 0x20, 0xFF})
    EXPECT_FALSE(group_file::type_name(static_cast<std::uint8_t>(type))) << type;
}

// The file names of a group's texts, as -ip writes them.
TEST(GroupFile, TextsGetFileNamesThatStayInTheirDirectory) {
  struct Text {
    std::string folder, name;
  };
  // The names are expected in the order of the texts. With ignore_case, names that differ only in
  // case count as equal, as they would on a file system that ignores it; utf8 turns the
  // calculator's characters into UTF-8.
  struct Case {
    const char* why;
    std::vector<Text> texts;
    std::vector<std::string> names;
    bool ignore_case = false;
    bool utf8 = false;
  };
  // A text keeps its bare name if no other has it; otherwise all that share it get their folder in
  // front, and what is still equal gets ~2, ~3. Names are compared after unfit characters are
  // replaced, so a/b and a:b clash. In the case of the folder-made name, a.x is unique at first,
  // but the x of folder a has become a.x, so the third text ends as a.x~2. For nul. the dot is
  // replaced first, giving nul_, which is no device and needs no underscore in front.
  const Case cases[] = {
      {"plain", {{"main", "notes"}, {"main", "todo"}}, {"notes.txt", "todo.txt"}},
      {"one name in two folders",
       {{"school", "notes"}, {"main", "todo"}, {"main", "notes"}},
       {"school.notes.txt", "todo.txt", "main.notes.txt"}},
      {"the same folder and name twice",
       {{"main", "notes"}, {"main", "notes"}, {"main", "notes"}},
       {"main.notes.txt", "main.notes~2.txt", "main.notes~3.txt"}},
      {"separators", {{"main", "a/b"}, {"main", "c\\d"}}, {"a_b.txt", "c_d.txt"}},
      {"names equal once replaced",
       {{"x", "a/b"}, {"y", "a\\b"}, {"z", "a:b"}},
       {"x.a_b.txt", "y.a_b.txt", "z.a_b.txt"}},
      {"what Windows refuses", {{"main", "*?\"<>|"}}, {"______.txt"}},
      {"dots",
       {{"main", ".."}, {"main", "."}, {"main", ".hidden"}},
       {"__.txt", "_.txt", "_hidden.txt"}},
      {"trailing dots and blanks", {{"main", "a. ."}}, {"a___.txt"}},
      {"control bytes", {{"main", "\x01x\x1b"}, {"main", "a\x7f"}}, {"_x_.txt", "a_.txt"}},
      {"no name", {{"main", ""}}, {"_.txt"}},
      {"devices",
       {{"main", "con"}, {"main", "NUL"}, {"main", "com1"}, {"main", "lpt9"}},
       {"_con.txt", "_NUL.txt", "_com1.txt", "_lpt9.txt"}},
      {"not devices",
       {{"main", "com0"}, {"main", "cons"}, {"main", "nul."}},
       {"com0.txt", "cons.txt", "nul_.txt"}},
      {"a device for a folder",
       {{"aux", "notes"}, {"main", "notes"}},
       {"_aux.notes.txt", "main.notes.txt"}},
      {"a folder with a separator", {{"a/..", "x"}, {"main", "x"}}, {"a___.x.txt", "main.x.txt"}},
      {"case apart", {{"main", "Notes"}, {"main", "notes"}}, {"Notes.txt", "notes.txt"}},
      {"case ignored", {{"a", "Notes"}, {"b", "notes"}}, {"a.Notes.txt", "b.notes.txt"}, true},
      {"case ignored, the same folder",
       {{"main", "Notes"}, {"MAIN", "notes"}},
       {"main.Notes.txt", "MAIN.notes~2.txt"},
       true},
      // A name made with a folder that another text has as its own.
      {"a folder-made name taken",
       {{"a", "x"}, {"b", "x"}, {"main", "a.x"}},
       {"a.x.txt", "b.x.txt", "a.x~2.txt"}},
      // Under -u, the calculator's characters: alpha and an accented A.
      {"calculator letters",
       {{"main", "\x80\xC9t\xE9"}},
       {"\xCE\xB1\xC3\x89t\xC3\xA9.txt"},
       false,
       true},
      {"Greek and accented letters by case",
       {{"a", "\x84"}, {"b", "\x85"}, {"c", "\xC9"}, {"d", "\xE9"}, {"e", "\x80"}},
       {"a.\xCE\x94.txt", "b.\xCE\xB4.txt", "c.\xC3\x89.txt", "d.\xC3\xA9.txt", "\xCE\xB1.txt"},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<group_file::Variable> texts;
    for (const Text& text : c.texts) {
      // Folder and name are enough for file_names; the variable's data plays no part in the
      // choice.
      group_file::Variable variable;
      variable.folder = text.folder;
      variable.name = text.name;
      texts.push_back(variable);
    }
    const group_file::Spelling spelling{c.utf8, {}};
    const std::vector<std::string> names = group_file::file_names(texts, spelling, c.ignore_case);
    EXPECT_EQ(names, c.names);
    // Holds for every case whatever its expected names say: without a separator or colon, and
    // without a leading dot, a name can't lead out of the directory it is joined to.
    for (const std::string& name : names) {
      EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
      EXPECT_NE(name.front(), '.') << name;
    }
  }
}

// Without -u, where names are characters, the bytes are read as the local
// code page spells them before anything is replaced.
TEST(GroupFile, NamesAreSpelledAsTheLocalCodePageReadsThem) {
  group_file::Variable variable;
  variable.folder = "main";
  variable.name = "caf\xE9";
  // Without a function to spell them, the bytes go through unchanged: 0xE9 stays the single byte
  // 0xE9 in the file name.
  const group_file::Spelling bytes_as_they_are{false, {}};
  EXPECT_EQ(group_file::file_names({&variable, 1}, bytes_as_they_are, false),
            std::vector<std::string>{"caf\xE9.txt"});
  // Spells Latin-1 as UTF-8, standing for a local code page. A byte from 0x80 up becomes two: for
  // 0xE9, 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
  const group_file::Spelling latin1{false, [](std::string_view name) {
                                      std::string out;
                                      for (const char c : name) {
                                        // Where char is signed, 0xE9 is negative and would pass
                                        // the test for plain ASCII below, so the byte is made
                                        // unsigned first.
                                        const auto byte = static_cast<unsigned char>(c);
                                        if (byte < 0x80) {
                                          out += c;
                                        } else {
                                          out += static_cast<char>(0xC0 | (byte >> 6));
                                          out += static_cast<char>(0x80 | (byte & 0x3F));
                                        }
                                      }
                                      return out;
                                    }};
  EXPECT_EQ(group_file::file_names({&variable, 1}, latin1, false),
            std::vector<std::string>{"caf\xC3\xA9.txt"});
  // Spelling by itself adds no extension and is the step that file_names builds on.
  EXPECT_EQ(group_file::spelled("caf\xE9", latin1), "caf\xC3\xA9");
  // A C1 control that the code page spells is replaced too.
  variable.name = "a\x85";
  // The byte 0x85 is spelled as C2 85, and one underscore takes the place of both. Replacing must
  // therefore work on characters after the spelling, not on single bytes before it.
  EXPECT_EQ(group_file::file_names({&variable, 1}, latin1, false),
            std::vector<std::string>{"a_.txt"});
}

// A group output is told by its extension, in any case, which names its model.
TEST(GroupFile, OutputsAreToldByTheirExtension) {
  // The extension must be at the very end and have its dot: 89g alone is no group, while .89g with
  // nothing before it is one. Extensions of single variables, such as .89t, give no model.
  const std::pair<const char*, std::optional<targets>> cases[] = {
      {"notes.89g", targets::TI89}, {"NOTES.89G", targets::TI89}, {"a/b.92g", targets::TI92},
      {"x.9Xg", targets::TI92P},    {"x.v2G", targets::V200},     {"notes.89t", std::nullopt},
      {"notes.89gx", std::nullopt}, {"89g", std::nullopt},        {".89g", targets::TI89},
      {"notes.8g", std::nullopt},   {"notes.9xt", std::nullopt},  {"notes", std::nullopt},
  };
  for (const auto& [spec, model] : cases) {
    SCOPED_TRACE(spec);
    EXPECT_EQ(group_file::group_extension_model(spec), model);
  }
}

// Each model's group extension is the one that names it again.
TEST(GroupFile, EachModelHasItsExtension) {
  const std::pair<targets, std::string_view> cases[] = {
      {targets::INVALID, ".89g"}, {targets::TI89, ".89g"}, {targets::TI92, ".92g"},
      {targets::TI92P, ".9xg"},   {targets::V200, ".v2g"},
  };
  for (const auto& [model, extension] : cases) {
    SCOPED_TRACE(extension);
    EXPECT_EQ(group_file::group_extension(model), extension);
    // INVALID has no extension of its own and gets the TI-89's, so reading that extension back
    // gives TI89. The other models come back as themselves.
    const targets named = model == targets::INVALID ? targets::TI89 : model;
    EXPECT_EQ(group_file::group_extension_model("notes" + std::string(extension)), named);
  }
}

// Names of one form are one name on the calculator: its Latin letters,
// plain and accented, without regard to case; nothing else is folded.
TEST(GroupFile, NamesOfOneFormAreOneName) {
  // Accented capitals differ from their small letters by 0x20, C9 to E9 and DE to FE. D7 lies
  // within the capitals' range but is a sign, so adding 0x20 there would wrongly make it equal to
  // F7. Unlike file names compared without case, the Greek pair 84 and 85 stays two names here.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Chapter", "chapter"},
      {"NOTES_1", "notes_1"},
      {"\xC9T\xC9", "\xE9t\xE9"},        // accented capitals
      {"\xD7\xDE\xDF", "\xD7\xFE\xDF"},  // the multiplication sign stays, as does the last
      {"\x84\x85", "\x84\x85"},          // Greek letters are no Latin ones
      {"a b", "a b"},
  };
  for (const auto& [name, form] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(group_file::compared_form(name), form);
  }
}

// The variables of a group written from files: the first of a name keeps
// it, the others take the smallest number that makes them new.
TEST(GroupFile, VariablesOfOneNameAreNumbered) {
  // No names at all, as opposed to an empty list, means that some variable could not be given a
  // new name.
  struct Case {
    const char* why;
    std::vector<std::string> wanted;
    std::optional<std::vector<std::string>> names;
  };
  // One bare x and x1 to x99 make exactly 100 names, the most that one name can give; the case
  // with 101 goes one beyond.
  std::vector<std::string> hundred(100, "x");
  std::vector<std::string> numbered = {"x"};
  for (int n = 1; n <= 99; ++n) numbered.push_back(std::string(1, 'x').append(std::to_string(n)));
  // A name has 8 characters at most, so the number replaces letters at its end: notes123 becomes
  // notes12 and 1. Names are settled in order and compared without case: NOTES becomes NOTES1,
  // which then takes the name from notes1, so that becomes notes11. Each keeps its own capitals.
  // In the accented case the literal is split before the 1, which would otherwise be read as part
  // of the hex escape.
  const Case cases[] = {
      {"apart", {"a", "b"}, std::vector<std::string>{"a", "b"}},
      {"three of one name",
       {"Chapter", "Chapter", "Chapter"},
       std::vector<std::string>{"Chapter", "Chapter1", "Chapter2"}},
      {"cut to fit", {"notes123", "notes123"}, std::vector<std::string>{"notes123", "notes121"}},
      {"cut for two digits", std::vector<std::string>(12, "abcdefgh"),
       [] {
         std::vector<std::string> names = {"abcdefgh"};
         for (int n = 1; n <= 9; ++n)
           names.push_back(std::string("abcdefg").append(std::to_string(n)));
         // From 10 on the number needs two places, so one more letter is cut: abcdef and 10.
         names.push_back("abcdef10");
         names.push_back("abcdef11");
         return std::optional(names);
       }()},
      {"a number taken already", {"a1", "a", "a"}, std::vector<std::string>{"a1", "a", "a2"}},
      {"without regard to case",
       {"Notes", "NOTES", "notes1"},
       std::vector<std::string>{"Notes", "NOTES1", "notes11"}},
      {"accented letters by case",
       {"\xC9t\xE9", "\xE9T\xC9"},
       std::vector<std::string>{"\xC9t\xE9",
                                "\xE9T\xC9"
                                "1"}},
      {"Greek letters apart", {"\x84", "\x85"}, std::vector<std::string>{"\x84", "\x85"}},
      {"ninety-nine others", hundred, numbered},
      {"a hundred and one", std::vector<std::string>(101, "x"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(group_file::variable_names(c.wanted), c.names);
  }
}

// The command line of -ic into a group: every file a variable, the model
// by the extension, the checks after the option loop in their order.
TEST(GroupOutput, EveryFileIsAVariableOfTheGroup) {
  using Cause = OptionProblem::Cause;
  // In a refused case the files and names stay empty and the target is just a filler to reach the
  // later fields; what counts there is the cause and the argument blamed.
  struct Case {
    const char* why;
    std::vector<std::string_view> args;
    Status status;
    std::vector<std::string> files;
    std::vector<std::string> names;
    targets target = targets::TI89;
    bool renamed = false;
    std::optional<Cause> refused = {};
    std::string refused_argument = {};
  };
  const Status ok = Status::ok;
  const Status bad = Status::bad_option;
  // Numbers come from the clash, not from the file: Chapter 3.txt is the third to want Chapter and
  // becomes Chapter2. A name given with -v is not a renaming. For refusals the order matters: a
  // problem met in the option loop comes before a model that contradicts the extension, and that
  // before -v or -p with several files. Of those two, the one that stands first on the command
  // line is blamed.
  const Case cases[] = {
      {"three files",
       {"-ic", "a.txt", "b.txt", "c.txt", "-o", "notes.89g"},
       ok,
       {"a.txt", "b.txt", "c.txt"},
       {"a", "b", "c"}},
      {"files on both sides of the options",
       {"-ic", "a.txt", "-f", "work", "b.txt", "-o", "n.89g"},
       ok,
       {"a.txt", "b.txt"},
       {"a", "b"}},
      {"one file: a group of one",
       {"-ic", "memo.txt", "-o", "notes.89g"},
       ok,
       {"memo.txt"},
       {"memo"}},
      {"one file, named with -v",
       {"-ic", "memo.txt", "-v", "todo", "-p", "1", "-o", "n.89g"},
       ok,
       {"memo.txt"},
       {"todo"}},
      {"the extension in any case",
       {"-ic", "a.txt", "b.txt", "-o", "N.9XG"},
       ok,
       {"a.txt", "b.txt"},
       {"a", "b"},
       targets::TI92P},
      {"the TI-92",
       {"-ic", "a.txt", "b.txt", "-o", "n.92g"},
       ok,
       {"a.txt", "b.txt"},
       {"a", "b"},
       targets::TI92},
      {"the Voyage 200",
       {"-ic", "a.txt", "b.txt", "-o", "n.v2g"},
       ok,
       {"a.txt", "b.txt"},
       {"a", "b"},
       targets::V200},
      {"a model option that agrees",
       {"-9", "-ic", "a.txt", "b.txt", "-o", "n.92g"},
       ok,
       {"a.txt", "b.txt"},
       {"a", "b"},
       targets::TI92},
      {"names that clash",
       {"-ic", "Chapter 1 notes.txt", "Chapter 2 notes.txt", "x/Chapter 3.txt", "-o", "n.89g"},
       ok,
       {"Chapter 1 notes.txt", "Chapter 2 notes.txt", "x/Chapter 3.txt"},
       {"Chapter", "Chapter1", "Chapter2"},
       targets::TI89,
       true},
      {"names by case",
       {"-ic", "Notes.txt", "NOTES.txt", "-o", "n.89g"},
       ok,
       {"Notes.txt", "NOTES.txt"},
       {"Notes", "NOTES1"},
       targets::TI89,
       true},
      {"a name the calculator takes",
       {"-ic", "my notes.txt", "2nd.txt", "-o", "n.89g"},
       ok,
       {"my notes.txt", "2nd.txt"},
       {"mynotes", "n2nd"},
       targets::TI89,
       true},
      {"under -u, the calculator's letters",
       {"-u", "-ic", "caf\xC3\xA9.txt", "\xF0\x9F\x98\x80.txt", "-o", "n.89g"},
       ok,
       {"caf\xC3\xA9.txt", "\xF0\x9F\x98\x80.txt"},
       {"caf\xE9", "notes"},
       targets::TI89,
       true},
      // Refused, after the option loop.
      {"a model the extension contradicts",
       {"-ic", "a.txt", "b.txt", "-8", "-o", "n.92g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::against_group_output,
       "-8"},
      {"the TI-92 Plus for a Voyage 200 group",
       {"-P", "-ic", "a.txt", "-o", "n.v2g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::against_group_output,
       "-P"},
      {"-v with several files",
       {"-ic", "a.txt", "b.txt", "-v", "x", "-o", "n.89g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::one_variable,
       "-v"},
      {"-p with several files",
       {"-ic", "a.txt", "b.txt", "-p", "1", "-o", "n.89g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::one_variable,
       "-p"},
      {"the first of -v and -p",
       {"-p", "1", "-ic", "a.txt", "b.txt", "-v", "x", "-o", "n.89g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::one_variable,
       "-p"},
      {"the model before -v",
       {"-ic", "a.txt", "b.txt", "-v", "x", "-9", "-o", "n.89g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::against_group_output,
       "-9"},
      {"the option loop first",
       {"-ic", "a.txt", "b.txt", "-9", "-z", "-o", "n.89g"},
       bad,
       {},
       {},
       targets::TI89,
       false,
       Cause::no_such_option,
       "-z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The callback answers true whatever it is asked, so the outcome depends on the arguments
    // alone and no files are needed.
    const cmdline::Parsed parsed = cmdline::parse(c.args, [](const std::string&) { return true; });
    // Must stop the case on a wrong status, because the code below takes the problem out of the
    // result or relies on there being members.
    ASSERT_EQ(parsed.result.status, c.status);
    EXPECT_TRUE(parsed.passed_over.empty());
    if (c.refused) {
      const auto& why = std::get<OptionProblem>(parsed.result.detail);
      EXPECT_EQ(why.kind, *c.refused);
      EXPECT_EQ(why.argument, c.refused_argument);
      // A refusal ends the case here; the members and settings of a refused command line are not
      // part of what is promised.
      continue;
    }
    std::vector<std::string> files;
    std::vector<std::string> names;
    for (const cmdline::GroupMember& member : parsed.group) {
      files.push_back(member.file);
      names.push_back(member.varname);
    }
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(parsed.settings.target, c.target);
    // The settings carry the first member's name, so code that looks at a single variable name
    // sees that of the first file, -v included.
    EXPECT_EQ(parsed.settings.varname, c.names.front());
    EXPECT_EQ(parsed.group_renamed, c.renamed);
  }
}

// Without a group output, several files are what they have been: the first
// converted, the others passed over.
TEST(GroupOutput, OtherOutputsMakeNoGroup) {
  // A group needs both -ic and a group extension at the end of the output's name. So n.89g.txt
  // makes none, and neither does -ip with an output called n.89g.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"-ic", "a.txt", "b.txt", "-o", "n.89t"},
        std::vector<std::string_view>{"-ic", "a.txt", "b.txt"},
        std::vector<std::string_view>{"-ic", "a.txt", "b.txt", "-o", "n.89g.txt"},
        std::vector<std::string_view>{"-ip", "a.89g", "b.txt", "-o", "n.89g"}}) {
    SCOPED_TRACE(args.back());
    const cmdline::Parsed parsed = cmdline::parse(args, [](const std::string&) { return true; });
    EXPECT_TRUE(parsed.result.ok());
    EXPECT_TRUE(parsed.group.empty());
    EXPECT_EQ(parsed.passed_over, std::vector<std::string>{"b.txt"});
  }
  // A hundred and one files of one name leave one without a number.
  std::vector<std::string_view> args = {"-ic"};
  // Adds 101 equal arguments. The name same has room for two digits within 8 characters, so it is
  // the limit of 99 numbers that is reached and not the length.
  args.insert(args.end(), 101, "same.txt");
  args.insert(args.end(), {"-o", "n.89g"});
  const cmdline::Parsed parsed = cmdline::parse(args, [](const std::string&) { return true; });
  // Running out of numbers is a problem with a variable's name and not with an option, so the
  // status and the type held in the detail differ from the refusals above.
  EXPECT_EQ(parsed.result.status, Status::bad_variable);
  EXPECT_EQ(std::get<NameProblem>(parsed.result.detail).kind,
            NameProblem::Cause::all_numbers_taken);
}

}  // namespace
