// Group files and libtifiles, the independent reader and writer of
// calculator files that the link software uses: it reads the groups this
// program writes, and this program reads the groups it writes.
#include <gtest/gtest.h>

// The library's C headers use the C keyword restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "group.hpp"
#include "group_fixtures.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;
using namespace testing_support::groups;

class TifilesGroups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tifiles_library_init(); }
  static void TearDownTestSuite() { tifiles_library_exit(); }
};

struct Model {
  targets target;
  const char* option;  // the model option of -ic
  CalcModel calc;      // what the library takes the file for, by its extension
  const char* group_extension;
  const char* single_extension;
};
const Model models[] = {{targets::TI89, "-8", CALC_TI89, ".89g", ".89t"},
                        {targets::TI92, "-9", CALC_TI92, ".92g", ".92t"},
                        {targets::TI92P, "-P", CALC_TI92P, ".9xg", ".9xt"},
                        {targets::V200, "-V", CALC_V200, ".v2g", ".v2t"}};

struct Text {
  std::string folder, name, pc;
};
const std::vector<Text> texts = {{"school", "notes", "Hello\r\nWorld\r\n"},
                                 {"school", "todo", "buy milk"},
                                 {"main", "letter", "Dear \xE9l\xE8ve,\r\n\r\nsee you.\r\n"}};

void write_file(const fs::path& path, const Bytes& data) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
  ASSERT_EQ(std::fclose(file), 0);
}

Bytes read_bytes(const fs::path& path) { return bytes(testing_support::read_file(path)); }

// The file without its description, which -ic writes and a group leaves out.
Bytes without_description(Bytes file) {
  std::fill_n(file.begin() + varfile::description_offset, description_length, ' ');
  return file;
}

// The single-variable file that -ic writes for a text of the group.
Bytes converted(const TempDir& dir, const Text& text, const Model& model) {
  dir.write("in.txt", text.pc);
  const Outcome run = run_mirvex({"-ic", "in.txt", "-v", text.name, "-f", text.folder, model.option,
                                  "-o", "out" + std::string(model.single_extension)},
                                 "y", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  return read_bytes(dir / ("out" + std::string(model.single_extension)));
}

// Every group written from texts is a group of its model to the library,
// holding the same variables, and its ungrouping gives each text's file
// as -ic writes it.
TEST_F(TifilesGroups, ReadsTheGroupsWrittenAsGroupsOfTheirModel) {
  TempDir dir;
  for (const Model& model : models) {
    SCOPED_TRACE(model.group_extension);
    std::vector<Bytes> singles;
    for (const Text& text : texts) singles.push_back(converted(dir, text, model));
    const fs::path path = dir / ("all" + std::string(model.group_extension));
    write_file(path, group_of(singles, "three texts"));

    EXPECT_NE(tifiles_file_is_group(path.c_str()), 0);
    EXPECT_EQ(tifiles_file_get_model(path.c_str()), model.calc);
    EXPECT_NE(tifiles_file_test(path.c_str(), TIFILE_GROUP, model.calc), 0);
    FileContent* content = tifiles_content_create_regular(model.calc);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0);
    EXPECT_NE(tifiles_calc_are_compat(content->model, model.calc), 0);
    EXPECT_EQ(std::string(content->comment), "three texts" + std::string(29, ' '));
    ASSERT_EQ(content->num_entries, texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].name);
      const VarEntry* entry = content->entries[i];
      EXPECT_STREQ(entry->folder, texts[i].folder.c_str());
      EXPECT_STREQ(entry->name, texts[i].name.c_str());
      EXPECT_EQ(entry->type, varfile::text_type);
      EXPECT_EQ(entry->attr, ATTRB_NONE);
      // The data object: from the data size through the closing byte.
      const Bytes object(singles[i].begin() + varfile::data_size_offset, singles[i].end() - 2);
      ASSERT_EQ(entry->size, object.size());
      EXPECT_EQ(Bytes(entry->data, entry->data + entry->size), object);
    }

    FileContent** ungrouped = nullptr;
    ASSERT_EQ(tifiles_ungroup_content(content, &ungrouped), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].name);
      ASSERT_NE(ungrouped[i], nullptr);
      const fs::path single = dir / ("single" + std::to_string(i) + model.single_extension);
      ASSERT_EQ(tifiles_file_write_regular(single.c_str(), ungrouped[i], nullptr), 0);
      EXPECT_EQ(without_description(read_bytes(single)), without_description(singles[i]));
    }
    EXPECT_EQ(ungrouped[texts.size()], nullptr);
    tifiles_content_delete_group(ungrouped);
    tifiles_content_delete_regular(content);
  }
}

// The same of the groups that -ic writes of several files: one folder, the
// variables named after their files, the comment as typed with -d.
TEST_F(TifilesGroups, ReadsTheGroupsThatMirvexWrites) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.group_extension);
    TempDir dir;
    for (const Text& text : texts) dir.write(text.name + ".txt", text.pc);
    const std::string group = "all" + std::string(model.group_extension);
    const Outcome run = run_mirvex({"-ic", "notes.txt", "todo.txt", "letter.txt", "-f", "school",
                                    "-d", model.option, "-o", group},
                                   "my notes\n", dir.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const fs::path path = dir / group;
    EXPECT_NE(tifiles_file_is_group(path.c_str()), 0);
    EXPECT_EQ(tifiles_file_get_model(path.c_str()), model.calc);
    FileContent* content = tifiles_content_create_regular(model.calc);
    ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0);
    EXPECT_EQ(std::string(content->comment), "mynotes" + std::string(33, ' '));
    ASSERT_EQ(content->num_entries, texts.size());
    FileContent** ungrouped = nullptr;
    ASSERT_EQ(tifiles_ungroup_content(content, &ungrouped), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i].name);
      const VarEntry* entry = content->entries[i];
      EXPECT_STREQ(entry->folder, "school");
      EXPECT_STREQ(entry->name, texts[i].name.c_str());
      EXPECT_EQ(entry->type, varfile::text_type);
      const Bytes single = converted(dir, {"school", texts[i].name, texts[i].pc}, model);
      const fs::path back = dir / ("back" + std::string(model.single_extension));
      ASSERT_EQ(tifiles_file_write_regular(back.c_str(), ungrouped[i], nullptr), 0);
      EXPECT_EQ(without_description(read_bytes(back)), without_description(single));
    }
    tifiles_content_delete_group(ungrouped);
    tifiles_content_delete_regular(content);
  }
}

// -ip of a group made by the library from single files gives each text as
// -ip of its own file does.
TEST_F(TifilesGroups, GroupsItMakesFromSingleFilesComeBackAsTheirTexts) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.group_extension);
    TempDir dir;
    std::vector<std::string> names;
    for (const Text& text : texts) {
      const std::string name = text.name + model.single_extension;
      write_file(dir / name, converted(dir, text, model));
      names.push_back((dir / name).string());
    }
    std::vector<char*> sources;
    for (std::string& name : names) sources.push_back(name.data());
    sources.push_back(nullptr);
    const std::string group = "all" + std::string(model.group_extension);
    ASSERT_EQ(tifiles_group_files(sources.data(), (dir / group).c_str()), 0);

    fs::create_directory(dir / "texts");
    const Outcome run = run_mirvex({"-ip", group, "-o", "texts"}, "", dir.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err,
              "mirvex: note: this text holds bytes above 0x7F, copied byte for byte; -u "
              "writes them as UTF-8\n");
    EXPECT_NE(run.out.find("  3 texts written, 0 kept, 0 other variables passed over\n"),
              std::string::npos);
    for (const Text& text : texts) {
      SCOPED_TRACE(text.name);
      EXPECT_NE(run.out.find("(" + text.folder + "\\" + text.name + ") to " + text.name + ".txt\n"),
                std::string::npos);
      EXPECT_EQ(testing_support::read_file(dir / "texts" / (text.name + ".txt")), text.pc);
    }
  }
}

// A variable's data object as the calculator keeps it: its size, then
// content that stands for the type (the program's reader looks at no
// other type's bytes).
Bytes object_of(std::size_t content_size, std::uint8_t fill) {
  Bytes object(2 + content_size, fill);
  object[0] = static_cast<std::uint8_t>(content_size >> 8);
  object[1] = static_cast<std::uint8_t>(content_size & 0xFF);
  return object;
}

// A text variable's data object: its size, the cursor, the first mark, the
// text, its zero and 0xE0.
Bytes text_object(std::string_view calculator_text) {
  const std::size_t size = 2 + 1 + calculator_text.size() + 2;
  Bytes object = {static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size & 0xFF),
                  0x00, 0x01, 0x20};
  for (const char c : calculator_text) object.push_back(static_cast<std::uint8_t>(c));
  object.push_back(0x00);
  object.push_back(0xE0);
  return object;
}

// A group of every type of variable, as the library writes one: its texts
// are written, every other variable is told by its type.
TEST_F(TifilesGroups, AGroupOfEveryTypeGivesItsTexts) {
  struct Variable {
    const char* folder;
    const char* name;
    std::uint8_t type;
    Bytes object;
    const char* told;  // the note's words for it, or the text it gives
  };
  const std::vector<Variable> variables = {
      {"main", "expr", 0x00, object_of(3, 0x2B), "'main\\expr' is an expression"},
      {"main", "memo", 0x0B, text_object("first\r second"), "first\r\nsecond"},
      {"main", "list", 0x04, object_of(4, 0xD9), "'main\\list' is a list"},
      {"main", "mat", 0x06, object_of(5, 0xDB), "'main\\mat' is a matrix"},
      {"main", "data", 0x0A, object_of(6, 0xDD), "'main\\data' is data"},
      {"main", "str", 0x0C, object_of(4, 0x2D), "'main\\str' is a string"},
      {"stats", "gdb", 0x0D, object_of(8, 0x01), "'stats\\gdb' is a graph database"},
      {"stats", "fig", 0x0E, object_of(8, 0x02), "'stats\\fig' is a figure"},
      {"stats", "pic", 0x10, object_of(8, 0xFF), "'stats\\pic' is a picture"},
      {"stats", "todo", 0x0B, text_object("buy"), "buy"},
      {"prgm", "prog", 0x12, object_of(9, 0x19), "'prgm\\prog' is a program"},
      {"prgm", "func", 0x13, object_of(9, 0x17), "'prgm\\func' is a function"},
      {"prgm", "mac", 0x14, object_of(9, 0x15), "'prgm\\mac' is a macro"},
      {"prgm", "asm", 0x21, object_of(9, 0x4E), "'prgm\\asm' is an assembly program"},
      {"prgm", "other", 0x1C, object_of(2, 0x00), "'prgm\\other' is a variable of type 0x1C"},
  };
  TempDir dir;
  FileContent* content = tifiles_content_create_regular(CALC_TI89);
  ASSERT_NE(content, nullptr);
  for (const Variable& variable : variables) {
    VarEntry* entry =
        tifiles_ve_create_alloc_data(static_cast<std::uint32_t>(variable.object.size()));
    ASSERT_NE(entry, nullptr);
    std::strcpy(entry->folder, variable.folder);
    std::strcpy(entry->name, variable.name);
    entry->type = variable.type;
    entry->size = static_cast<std::uint32_t>(variable.object.size());
    std::memcpy(entry->data, variable.object.data(), variable.object.size());
    ASSERT_GT(tifiles_content_add_entry(content, entry), 0);
  }
  const fs::path path = dir / "every.89g";
  ASSERT_EQ(tifiles_file_write_regular(path.c_str(), content, nullptr), 0);
  tifiles_content_delete_regular(content);

  const Outcome run = run_mirvex({"-ip", "every.89g"}, "", dir.path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  2 texts written, 0 kept, 13 other variables passed over\n"),
            std::string::npos)
      << run.out;
  for (const Variable& variable : variables) {
    SCOPED_TRACE(variable.name);
    if (variable.type == varfile::text_type) {
      EXPECT_NE(run.out.find(std::string("(") + variable.folder + "\\" + variable.name + ") to " +
                             variable.name + ".txt\n"),
                std::string::npos);
      EXPECT_EQ(dir.read(std::string(variable.name) + ".txt"), variable.told);
    } else {
      EXPECT_NE(run.err.find(std::string("mirvex: note: ") + variable.told +
                             ", not a text: passed over\n"),
                std::string::npos);
    }
  }
  // Nothing but the texts is written.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"every.89g", "memo.txt", "todo.txt"}));
}

}  // namespace
