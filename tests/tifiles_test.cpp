// Interoperability with libtifiles, an independent reader and writer of
// calculator files, as the calculator's link software uses it.
#include <gtest/gtest.h>

// The library's C headers use the C keyword restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "varfile.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;

class Tifiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tifiles_library_init(); }
  static void TearDownTestSuite() { tifiles_library_exit(); }
};

struct Model {
  targets target;
  CalcModel calc;  // what the library takes the file for, by its extension
  const char* extension;
  CalcModel signed_as;  // the model its signature names
};
// The Voyage 200's files are the TI-92 Plus's, under their own extension.
const Model models[] = {{targets::INVALID, CALC_TI89, ".89t", CALC_TI89},
                        {targets::TI89, CALC_TI89, ".89t", CALC_TI89},
                        {targets::TI92, CALC_TI92, ".92t", CALC_TI92},
                        {targets::TI92P, CALC_TI92P, ".9xt", CALC_TI92P},
                        {targets::V200, CALC_V200, ".v2t", CALC_TI92P}};

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

void write_bytes(const fs::path& path, const Bytes& data) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
  ASSERT_EQ(std::fclose(file), 0);
}

TEST_F(Tifiles, ReadsEveryFileTheWriterMakesWithoutDamage) {
  Bytes largest(65509, 'w');
  for (std::size_t i = 60; i < largest.size(); i += 61) largest[i] = '\n';
  const Bytes texts[] = {
      bytes("AB\r\nC\r\n"),
      bytes("a\rb\r"),
      bytes("one line"),
      Bytes(252, 'x'),
      Bytes(255, 'y'),
      bytes("\x80\xFF\t tabs and high bytes\r\n"),
      largest,
  };
  TempDir dir;
  for (const Model& model : models) {
    for (const Bytes& text : texts) {
      SCOPED_TRACE(std::string(model.extension) + " text of " + std::to_string(text.size()));
      const varfile::Header header{model.target, "notes", "memo", "a description", 2};
      const auto encoded = varfile::encode(text, header);
      ASSERT_EQ(encoded.error, varfile::EncodeError::none);
      const fs::path path = dir / (std::string("memo") + model.extension);
      write_bytes(path, encoded.bytes);

      EXPECT_EQ(tifiles_file_get_model(path.c_str()), model.calc);
      EXPECT_NE(tifiles_file_test(path.c_str(), TIFILE_SINGLE, model.calc), 0);
      FileContent* content = tifiles_content_create_regular(model.calc);
      ASSERT_NE(content, nullptr);
      ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0);
      EXPECT_EQ(content->checksum, content->stored_checksum);
      EXPECT_EQ(content->model, model.signed_as);
      EXPECT_NE(tifiles_calc_are_compat(content->model, model.calc), 0);
      EXPECT_STREQ(content->default_folder, "notes");
      ASSERT_EQ(content->num_entries, 1u);
      const VarEntry* entry = content->entries[0];
      EXPECT_STREQ(entry->folder, "notes");
      EXPECT_STREQ(entry->name, "memo");
      EXPECT_EQ(entry->type, varfile::text_type);
      // The library's data is the data object: from the data size through the closing byte.
      const Bytes object(encoded.bytes.begin() + varfile::data_size_offset,
                         encoded.bytes.end() - 2);
      ASSERT_EQ(entry->size, object.size());
      EXPECT_EQ(Bytes(entry->data, entry->data + entry->size), object);
      tifiles_content_delete_regular(content);
    }
  }
}

// A text variable as link software writes it: the data object of the
// calculator, with a cursor, a first line mark and lines of several kinds.
TEST_F(Tifiles, TextVariablesItWritesComeBackAsPcText) {
  const Bytes text = {0x00, 0x01, 0x20, 'H', 'i', 0x0D, 0x20, 'n', 'e',  'x',  't',  0x0D,
                      0x0C, 'p',  'a',  'g', 'e', 0x0D, 'C',  'x', 0x0D, 0x20, 0x00, 0xE0};
  Bytes object{static_cast<std::uint8_t>(text.size() >> 8),
               static_cast<std::uint8_t>(text.size() & 0xFF)};
  object.insert(object.end(), text.begin(), text.end());
  const std::string expected = "Hi\r\nnext\r\npage\r\nx\r\n";

  TempDir dir;
  for (const Model& model : models) {
    SCOPED_TRACE(model.extension);
    FileContent* content = tifiles_content_create_regular(model.calc);
    VarEntry* entry = tifiles_ve_create_alloc_data(static_cast<std::uint32_t>(object.size()));
    ASSERT_NE(entry, nullptr);
    std::strcpy(entry->folder, "main");
    std::strcpy(entry->name, "letter");
    entry->type = varfile::text_type;
    entry->size = static_cast<std::uint32_t>(object.size());
    std::memcpy(entry->data, object.data(), object.size());
    ASSERT_EQ(tifiles_content_add_entry(content, entry), 1);
    const fs::path path = dir / (std::string("letter") + model.extension);
    ASSERT_EQ(tifiles_file_write_regular(path.c_str(), content, nullptr), 0);
    tifiles_content_delete_regular(content);

    const std::string file = testing_support::read_file(path);
    EXPECT_EQ(varfile::decode(bytes(file)), bytes(expected));
    const auto run = testing_support::run_mirvex(
        {"-ip", path.filename().string(), "-o", "letter.txt"}, "y", dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");  // a variable as the calculator writes one: nothing to note
    EXPECT_EQ(dir.read("letter.txt"), expected);
  }
}

}  // namespace
