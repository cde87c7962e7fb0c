// The words of the records: every row keeps its family's rules, every
// record has its row, the lines are made from the rows, and the page's
// catalogues hold the same rows with the same placeholders.
#include "words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "charset.hpp"
#include "group.hpp"
#include "note.hpp"
#include "status.hpp"
#include "utf8.hpp"

namespace {

using Catalogue = std::map<std::string, std::string, std::less<>>;

// The placeholders of a template, in braces.
std::set<std::string> placeholders(std::string_view text) {
  // Being a set, it drops order and repeats, so two wordings compare equal whenever they name the
  // same fields, wherever each puts them.
  std::set<std::string> found;
  // The search resumes one past the opening brace: "{count} at {line}" gives count, then line.
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    // An opening brace that is never closed ends the scan without a report. For the English rows,
    // the count of braces in EveryRowKeepsItsFamilysRules tells of it.
    if (close == std::string_view::npos) break;
    found.emplace(text.substr(open + 1, close - open - 1));
  }
  return found;
}

bool ends_with_one(std::string_view key) { return key.ends_with("_one"); }
// Cuts the four characters of "_one", so "note_replaced_one" gives "note_replaced". It does not
// check the ending: ask ends_with_one first.
std::string_view without_one(std::string_view key) { return key.substr(0, key.size() - 4); }

// Each family: the prefixes of its keys and the placeholders it fills.
struct Family {
  // Shown only when a key's prefix fails.
  const char* name;
  // A view of the table in words, not a copy.
  std::span<const words::Row> rows;
  std::vector<std::string_view> prefixes;
  // The most a row may name: a row can use fewer, but a name outside this set fails.
  std::set<std::string> fields;
};
// Built once, on the first call, and shared by reference. These are the tables the page has too:
// the export and the translations are checked against them alone, so a table added here must also
// be in both.
const std::vector<Family>& families() {
  static const std::vector<Family> all = {
      {"notes",
       words::notes,
       {"note_", "route_", "kind_"},
       {"count", "line", "column", "name", "suggestion", "type", "character", "route", "command",
        "what"}},
      {"failures",
       words::failures,
       {"failure_", "problem_", "problems_", "name_", "file_", "option_", "group_", "damage_",
        "variableWord", "folderWord"},
       {"argument",  "length", "line",   "column", "character", "byte",  "mark",
        "markBytes", "count",  "what",   "name",   "path",      "other", "device",
        "problem",   "reason", "damage", "entry",  "written",   "kept",  "passed"}},
      {"fixes", words::fixes, {"fix"}, {"count", "name", "command", "encoding", "character"}},
  };
  return all;
}

// With what only the native program says, which is no family's.
std::vector<Family> every_table() {
  // A copy, so that adding the command line's table leaves the shared list as it is.
  std::vector<Family> all = families();
  Family native{"command line",
                words::command_line,
                {"desk_", "route_", "note_", "file_"},
                {"command", "options", "ran", "directory", "replaced"}};
  // The command line's rows may also use the fields of each family. This runs before the new table
  // joins the list, so the loop sees the families only.
  for (const Family& family : all) native.fields.insert(family.fields.begin(), family.fields.end());
  all.push_back(std::move(native));
  return all;
}

TEST(Words, EveryRowKeepsItsFamilysRules) {
  // One set for all the tables: a key used in two of them fails just as one used twice in the same
  // table.
  std::set<std::string_view> keys;
  for (const Family& family : every_table()) {
    // The characters below are compared as unsigned because the bytes of UTF-8 beyond ASCII would
    // be negative where char is signed, and would fail as control characters. A line feed in a row
    // does fail, being 0x0A.
    for (const words::Row& row : family.rows) {
      SCOPED_TRACE(row.key);
      EXPECT_TRUE(keys.insert(row.key).second) << "a key of two rows";
      bool prefixed = false;
      for (const std::string_view prefix : family.prefixes) prefixed |= row.key.starts_with(prefix);
      EXPECT_TRUE(prefixed) << family.name;
      // Each row is a line of its own.
      for (const char c : row.english)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << row.english;
      EXPECT_EQ(std::count(row.english.begin(), row.english.end(), '{'),
                std::count(row.english.begin(), row.english.end(), '}'));
      for (const std::string& field : placeholders(row.english))
        EXPECT_TRUE(family.fields.contains(field)) << "{" << field << "}";
      if (ends_with_one(row.key)) {
        // A singular stands beside its plural and says no more than it.
        const auto plural = words::english(without_one(row.key));
        // An ASSERT, since the plural is dereferenced next: the first singular without a plural
        // ends the whole test.
        ASSERT_TRUE(plural.has_value());
        for (const std::string& field : placeholders(row.english))
          EXPECT_TRUE(placeholders(*plural).contains(field)) << "{" << field << "}";
      }
    }
  }
}

// A record of each kind finds its row, so that no line is ever empty.
TEST(Words, EveryRecordHasItsRow) {
  std::vector<std::string> wanted;
  // The topics are not listed: the loop counts up until name_of gives an empty name, so a new
  // topic is covered as soon as it has a name. It relies on the first value past the last topic
  // having none.
  for (int topic = 0; !notes::name_of(static_cast<notes::Topic>(topic)).empty(); ++topic) {
    const std::string name(notes::name_of(static_cast<notes::Topic>(topic)));
    wanted.push_back("note_" + name);
    // A dropped file's name that cannot be typed is told by the same topics.
    if (name.starts_with("untypable_")) wanted.push_back("desk_ran_" + name);
  }
  // Keeps the loop above from passing after an early stop. The count includes the desk_ran_ keys,
  // not the topics alone.
  EXPECT_GE(wanted.size(), 26u);
  // Starts at 1, so status 0 asks for no row. The last status is named here, and one added after
  // it would not be covered until this bound moves; the loops over causes below work the same way.
  for (int status = 1; status <= static_cast<int>(Status::unusable_group); ++status) {
    const auto kind = static_cast<Status>(status);
    // The usage text and the problems' lines are no message of one row.
    if (kind != Status::usage && kind != Status::not_calculator_text)
      wanted.push_back("failure_" + std::string(name_of(kind)));
  }
  using Cause = charset::Problem::Cause;
  for (const Cause cause : {Cause::not_utf8, Cause::no_equivalent, Cause::not_utf16,
                            Cause::not_windows1252, Cause::foreign_mark})
    wanted.push_back("problem_" + std::string(charset::name_of(cause)));
  for (int cause = 0; cause <= static_cast<int>(FileProblem::Cause::device); ++cause)
    wanted.push_back("file_" + std::string(name_of(static_cast<FileProblem::Cause>(cause))));
  // Each cause needs two rows, one under name_ and one under name_derived_.
  for (int cause = 0; cause <= static_cast<int>(NameProblem::Cause::all_numbers_taken); ++cause) {
    const std::string name(name_of(static_cast<NameProblem::Cause>(cause)));
    wanted.push_back("name_" + name);
    wanted.push_back("name_derived_" + name);
  }
  using Damage = group_file::Damage::Cause;
  for (int cause = 0; cause <= static_cast<int>(Damage::too_large); ++cause)
    wanted.push_back("damage_" + std::string(group_file::name_of(static_cast<Damage>(cause))));
  for (const OptionProblem::Cause cause :
       {OptionProblem::Cause::against_group_output, OptionProblem::Cause::one_variable})
    wanted.push_back("option_" + std::string(name_of(cause)));
  // What a variable of a group is, for every type that has a name.
  for (int type = 0; type < 256; ++type) {
    if (const auto name = group_file::type_name(static_cast<std::uint8_t>(type))) {
      std::string key = "kind_" + std::string(*name);
      // Type names may hold spaces but keys do not: a type named "a b" would need the row
      // "kind_a_b".
      std::replace(key.begin(), key.end(), ' ', '_');
      wanted.push_back(key);
    }
  }
  // The lines the code words by their keys.
  for (const char* key : {"variableWord",
                          "folderWord",
                          "file_with_reason",
                          "kind_of_type",
                          "group_damaged",
                          "group_done",
                          "group_written",
                          "group_kept",
                          "group_passed",
                          "problems_more",
                          "problems_more_at_least",
                          "route_iconv",
                          "route_notepad",
                          "desk_clicked",
                          "desk_several",
                          "desk_ran",
                          "desk_in",
                          "desk_close",
                          "desk_replaced",
                          "desk_dropped",
                          "desk_and_more",
                          "note_given_twice",
                          "note_second_model",
                          "note_second_input",
                          "note_name_spelled",
                          "note_second_encoding",
                          "note_wrong_direction",
                          "note_no_fix",
                          "note_not_a_text",
                          "fixHelp",
                          "fixToPc",
                          "fixConvertFile",
                          "fixWithout",
                          "fixUtf8",
                          "fixUtf16",
                          "fixUtf8Names",
                          "fixWindows1252",
                          "fixLineEnds",
                          "fixNearestUtf8",
                          "fixNearestUtf16",
                          "fixNearestWindows1252",
                          "fixNearestCommand",
                          "fixVariableName",
                          "fixFolderName",
                          "fixFits",
                          "fixConverts",
                          "fixTakes"})
    wanted.emplace_back(key);
  // An EXPECT, so that one run reports each missing row and not just the first.
  for (const std::string& key : wanted) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(words::english(key).has_value());
  }
}

TEST(Words, LinesAreMadeFromTheRows) {
  struct Case {
    const char* why;
    std::string_view key;
    // Chooses between singular and plural, and also fills {count}; with no value, the field is
    // passed empty.
    std::optional<std::size_t> count;
    std::string line;
  };
  const Case cases[] = {
      {"each placeholder filled, in any order", "note_replaced", 3,
       "3 characters without a calculator equivalent were replaced by their nearest, the first "
       "at line 2, column 7"},
      {"the singular for one", "note_replaced", 1,
       "1 character without a calculator equivalent was replaced by its nearest, at line 2, "
       "column 7"},
      {"the plural for none", "note_too_short", 0,
       "this file of 0 bytes is shorter than a variable file can be; its bytes after offset 90 "
       "were copied"},
      {"a key without a singular takes its row for one", "problems_more", 1, "and 1 more"},
      {"a placeholder with no field stays as written", "note_ask_alone", std::nullopt,
       "for mirvex -ic a.txt, run {name} alone: {command}"},
      {"a value that looks like a placeholder is not filled again", "file_with_reason",
       std::nullopt, "{reason}: No such file or directory"},
      {"a key of no row", "note_nothing", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // All cases get the same fields, so a row is also given some it does not use. None is called
    // name, which is why {name} stays as written. The problem's value is itself "{reason}" and
    // must come out so, though a reason is given: filling goes over the template once, not over
    // its own result.
    EXPECT_EQ(words::format(c.key,
                            {{"column", "7"},
                             {"line", "2"},
                             {"count", c.count ? std::to_string(*c.count) : ""},
                             {"suggestion", "mirvex -ic a.txt"},
                             {"problem", "{reason}"},
                             {"reason", "No such file or directory"}},
                            c.count),
              c.line);
  }
  EXPECT_EQ(words::hex_byte(0x0B), "0x0B");
  EXPECT_EQ(words::code_point(0xE9), "U+00E9");
  EXPECT_EQ(words::code_point(0x1F600), "U+1F600");
  // Padded to five columns: 12 gets three spaces, and 65509 fills the width.
  EXPECT_EQ(words::right_aligned(12), "   12");
  EXPECT_EQ(words::right_aligned(65509), "65509");
}

// A catalogue of the page: one JSON object of strings.
class CatalogueReader {
 public:
  explicit CatalogueReader(std::string text) : text_(std::move(text)) {}

  // Reads a flat object, each value a string. next() only looks at a character, while expect() and
  // string() move past what they read, so the loop can test for the closing brace without losing
  // the start of a key.
  Catalogue read() {
    Catalogue catalogue;
    expect('{');
    while (next() != '}') {
      std::string key = string();
      expect(':');
      catalogue[key] = string();
      if (next() == ',') ++at_;
    }
    return catalogue;
  }

 private:
  // Skips spaces and line feeds, then returns the character without stepping over it, so asking
  // twice gives the same answer. The end of the text reads as a zero character.
  char next() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // Steps on even after a mismatch, which is recorded as a failure with its position.
  void expect(char c) {
    EXPECT_EQ(next(), c) << "at " << at_;
    ++at_;
  }
  // Walks the text directly and not through next(), so that spaces inside the quotes are kept.
  std::string string() {
    expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // The character after the backslash replaces it, so an escaped quote is added as a plain one
      // and does not end the string.
      if (c == '\\') {
        c = text_[at_++];
        if (c == 'n') c = '\n';
        if (c == 'u') {
          const auto unit = static_cast<char32_t>(std::stoul(text_.substr(at_, 4), nullptr, 16));
          at_ += 4;
          out += utf8::encode(unit).view();
          // Goes round the line below, which would add the letter u as well.
          continue;
        }
      }
      out += c;
    }
    ++at_;
    return out;
  }
  std::string text_;
  std::size_t at_ = 0;
};

// MIRVEX_MESSAGES is the directory, set by the build: "fr" reads fr.json in it.
Catalogue catalogue(const std::string& code) {
  std::ifstream file(std::string(MIRVEX_MESSAGES) + "/" + code + ".json");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << code;
  return CatalogueReader(text.str()).read();
}

// The page's English of the records is the module's own: the export gives
// exactly the rows of the families, and en.json, the page's own words,
// repeats none of them.
TEST(Words, ThePagesEnglishOfTheRecordsIsTheProgramsOwn) {
  const Catalogue english = catalogue("en");
  // The checks below that en.json lacks each row would pass on a nearly empty catalogue; this
  // rules that out.
  EXPECT_GT(english.size(), 20u);
  const Catalogue exported = CatalogueReader(words::json()).read();
  std::size_t rows = 0;
  for (const Family& family : families()) {
    for (const words::Row& row : family.rows) {
      SCOPED_TRACE(row.key);
      ++rows;
      EXPECT_FALSE(english.contains(row.key));
      // at() throws for a key that the export lacks, which fails the test at that row.
      EXPECT_EQ(exported.at(std::string(row.key)), row.english);
    }
  }
  // Each row was found above, so equal sizes mean that the export holds nothing more. This counts
  // on keys being unique, which EveryRowKeepsItsFamilysRules checks.
  EXPECT_EQ(exported.size(), rows);
  // What only the native program says is no record of the page's.
  for (const words::Row& row : words::command_line)
    EXPECT_FALSE(exported.contains(row.key)) << row.key;
}

// Every other language words every row, with the placeholders of its
// English; a singular may write out the count.
TEST(Words, EveryLanguageWordsEveryRow) {
  for (const std::string code : {"fr", "de", "es", "nl"}) {
    const Catalogue translated = catalogue(code);
    for (const Family& family : families()) {
      for (const words::Row& row : family.rows) {
        SCOPED_TRACE(code + ": " + std::string(row.key));
        // The key is looked up as a string_view without making a string, which the std::less<> of
        // Catalogue allows.
        const auto found = translated.find(row.key);
        // The iterator is dereferenced next, so a missing key must stop here. That ends the test,
        // and later rows and languages go unchecked in that run.
        ASSERT_NE(found, translated.end());
        EXPECT_NE(found->second, "");
        std::set<std::string> expected = placeholders(row.english);
        std::set<std::string> given = placeholders(found->second);
        // Count is dropped from both sides of a singular, so "{count} character at {line}" matches
        // a translation that writes "one" in words: both leave only line. In other rows count must
        // be present in both or in neither.
        if (ends_with_one(row.key)) given.erase("count");
        expected.erase(ends_with_one(row.key) ? "count" : "");
        // Equality works both ways: a placeholder left out of the translation fails, and so does
        // one misspelled or added.
        EXPECT_EQ(given, expected) << found->second;
      }
    }
  }
}

}  // namespace
