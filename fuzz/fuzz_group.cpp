// The group reader on any bytes: what it accepts holds together, each text
// reads as a single variable's file of the same bytes does, the names its
// texts get stay apart and inside their directory, and what the writer
// makes of its texts reads back as the same variables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "devices.hpp"
#include "group.hpp"
#include "varfile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool condition) {
  if (!condition) std::abort();
}

// The single-variable file of a text of the group: a header of its own
// before the bytes the group stores for it.
Bytes single_file(const group_file::Variable& variable) {
  const varfile::Header header{targets::TI89, variable.folder, variable.name, "", 1};
  Bytes file = varfile::encode({}, header).bytes;
  file.resize(varfile::data_offset);
  file.insert(file.end(), variable.stored.begin(), variable.stored.end());
  return file;
}

void check_names(const std::vector<group_file::Variable>& texts, bool utf8, bool ignore_case) {
  const group_file::Spelling spelling{utf8, {}};
  const std::vector<std::string> names = group_file::file_names(texts, spelling, ignore_case);
  check(names.size() == texts.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    check(name.size() > 4 && name.ends_with(".txt") && name.front() != '.');
    check(name.find_first_of("/\\:*?\"<>|") == std::string::npos);
    for (const char c : name) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    check(!devices::device_named(name));
    for (std::size_t j = 0; j < i; ++j) check(names[j] != name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const bool is_group = group_file::is_group(file);
  if (size < group_file::least_size) check(!is_group);
  if (size < group_file::table_offset) return 0;
  const group_file::Read read = group_file::read(file);
  if (!read.group) return 0;

  std::vector<group_file::Variable> texts;
  const std::uint8_t* last_end = data + group_file::table_offset;
  for (const group_file::Variable& variable : read.group->variables) {
    // Within the file, after the table, each after the one before it.
    check(variable.stored.data() >= last_end);
    check(variable.stored.data() + variable.stored.size() <= data + size);
    check(variable.stored.size() >= group_file::data_lead + 2 + group_file::checksum_size);
    check(variable.folder.size() <= varfile::name_field_size);
    check(variable.name.size() <= varfile::name_field_size);
    last_end = variable.stored.data() + variable.stored.size();
    if (variable.type != varfile::text_type) continue;
    texts.push_back(variable);
    // The text is what the same bytes give as a single variable's file.
    const group_file::Text text = group_file::text_of(variable);
    check(text.pc == varfile::decode(single_file(variable)));
  }
  check_names(texts, false, false);
  check_names(texts, true, true);

  // The texts written as a group read back as the same variables.
  if (texts.empty()) return 0;
  std::vector<Bytes> singles;
  for (const group_file::Variable& text : texts) singles.push_back(single_file(text));
  std::vector<std::span<const std::uint8_t>> spans(singles.begin(), singles.end());
  const auto written = group_file::write(spans, "");
  check(written.has_value());
  if (texts.size() == 1) {
    check(*written == singles.front());
    return 0;
  }
  check(group_file::is_group(*written));
  const group_file::Read again = group_file::read(*written);
  check(again.group.has_value() && again.group->variables.size() == texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const group_file::Variable& back = again.group->variables[i];
    // A name with a zero in it is cut there by the header as by the table.
    check(back.folder == texts[i].folder && back.name == texts[i].name);
    check(back.type == varfile::text_type);
    check(std::equal(back.stored.begin(), back.stored.end(), texts[i].stored.begin(),
                     texts[i].stored.end()));
  }
  return 0;
}
