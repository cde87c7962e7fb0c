/*
 * Reads and writes group files, which hold several calculator variables behind one table, and
 * chooses names on both sides of a conversion. Reading checks the whole table before it hands out
 * any variable, and the later steps lean on those checks: a text is decoded from the stored bytes
 * that read has measured. Writing joins finished single-variable files, copying their data
 * unchanged under a new header and table. The naming functions make names that do not clash, as PC
 * files or as calculator variables.
 */
#include "group.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "charset.hpp"
#include "devices.hpp"
#include "utf8.hpp"
#include "varfile_check.hpp"

namespace group_file {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint16_t le16(Bytes at) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1])
                                                                       << 8);
}

// The size inside a variable's data is big-endian, while the header, the table and the checksum
// are little-endian.
std::uint16_t be16(Bytes at) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(at[0]) << 8 |
                                    static_cast<unsigned>(at[1]));
}

std::uint32_t le32(Bytes at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void put_le16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFFu);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_le32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFFu);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
  at[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

// A name field's bytes up to its first zero.
std::string name_at(Bytes field) {
  // A name that fills its field has no zero after it, so the search stops at the field's end. The
  // span must hold at least name_field_size bytes.
  const auto end = std::find(field.begin(), field.begin() + varfile::name_field_size, 0);
  return {field.begin(), end};
}

targets target_of(Bytes signature) {
  const std::string_view found(reinterpret_cast<const char*>(signature.data()),
                               varfile::signature_size);
  if (found == varfile::signature(targets::TI92)) return targets::TI92;
  if (found == varfile::signature(targets::TI92P)) return targets::TI92P;
  if (found == "**V200**") return targets::V200;
  // Any other signature counts as TI89, so read never fails over the model.
  return targets::TI89;
}

// The least a text variable's stored bytes can be: the lead, the size,
// the cursor, the first mark, the zero and the closing byte, the checksum.
constexpr std::size_t least_text = varfile::overhead - varfile::data_offset;
// The 7 is made of two bytes of size, two of cursor, and one each for the first mark, the zero and
// the closing byte.
static_assert(least_text == data_lead + 7 + checksum_size);

// The least any variable's stored bytes can be: the lead, the size, the checksum.
constexpr std::size_t least_variable = data_lead + 2 + checksum_size;

// Entries are numbered from 1, so 0 stands for damage that belongs to no entry. The group of the
// result is left unset.
Read damaged(Damage::Cause kind, std::size_t entry = 0, std::size_t other = 0) {
  Read read;
  read.damage = {kind, entry, other};
  return read;
}

}  // namespace

bool is_group(Bytes first) {
  if (first.size() < least_size || !varfile::is_signature(first)) return false;
  const std::uint16_t count = le16(first.subspan(count_offset));
  // A count of one is not enough by itself: the single entry must be a folder for the file to be
  // taken as a group.
  return count > 1 || (count == 1 && first[table_offset + entry_type_offset] == folder_type);
}

Read read(Bytes file) {
  using Cause = Damage::Cause;
  if (file.size() > max_file_size) return damaged(Cause::too_large);
  // The count can be read only once the file is known to reach the table. A file cut short before
  // that is reported as lacking its first entry.
  if (file.size() < table_offset) return damaged(Cause::entry_past_end, 1);
  const std::size_t count = le16(file.subspan(count_offset));
  // Going entry by entry finds the first one that does not fit, which is the number reported.
  // After this loop every row can be read without another size check.
  for (std::size_t entry = 1; entry <= count; ++entry)
    if (table_offset + entry * entry_size > file.size())
      return damaged(Cause::entry_past_end, entry);
  const std::size_t table_end = table_offset + count * entry_size;
  if (table_end + table_end_size > file.size()) return damaged(Cause::table_end_past_end);
  // The table's end holds the file's size in its first four bytes and the marker in the next two.
  if (file[table_end + 4] != varfile::magic[0] || file[table_end + 5] != varfile::magic[1])
    return damaged(Cause::no_marker);
  const std::size_t data_start = table_end + table_end_size;

  Group found;
  found.target = target_of(file);
  found.comment.assign(file.begin() + varfile::description_offset,
                       file.begin() + varfile::description_offset + description_length);
  // A wrong size is only noted: the variables are still read, with the last one reaching to the
  // real end of the file.
  found.size_differs = le32(file.subspan(table_end)) != file.size();
  std::string folder = name_at(file.subspan(varfile::folder_offset));
  // This name holds for variables listed before any folder entry.
  if (folder.empty()) folder = "main";
  std::vector<std::size_t> offsets;
  for (std::size_t entry = 1; entry <= count; ++entry) {
    const Bytes row = file.subspan(table_offset + (entry - 1) * entry_size, entry_size);
    const std::uint8_t type = row[entry_type_offset];
    if (type == folder_type) {
      // The variables a folder announces must fit in the rows after it: in a table of 5, entry 3
      // may announce 2 but not 3. The count serves this check alone, since a folder's name applies
      // until the next folder entry.
      if (entry + le16(row.subspan(entry_count_offset)) > count)
        return damaged(Cause::folder_past_table, entry);
      folder = name_at(row.subspan(entry_name_offset));
      continue;
    }
    const std::size_t offset = le32(row);
    if (offset < data_start) return damaged(Cause::data_in_table, entry);
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (offset > file.size() || file.size() - offset < least_variable)
      return damaged(Cause::data_past_end, entry);
    // Offsets must rise in table order, each at least least_variable bytes past the one before.
    // Equal or falling offsets are therefore reported as an overlap too, and the sizes taken below
    // cannot come out negative or too small.
    if (!found.variables.empty() && offset - least_variable < offsets.back())
      return damaged(Cause::overlap, entry, found.variables.back().entry);
    Variable variable;
    variable.entry = entry;
    variable.folder = folder;
    variable.name = name_at(row.subspan(entry_name_offset));
    variable.type = type;
    variable.attribute = row[entry_attribute_offset];
    found.variables.push_back(std::move(variable));
    // Grows together with found.variables, so that the same index means the same variable in both.
    offsets.push_back(offset);
  }
  // Each variable's bytes reach to the next one's.
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : file.size();
    Variable& variable = found.variables[i];
    // This is a view, not a copy: the file's bytes must outlive the group that read returns.
    variable.stored = file.subspan(offsets[i], end - offsets[i]);
    if (variable.type == varfile::text_type && variable.stored.size() < least_text)
      return damaged(Cause::too_short_for_text, variable.entry);
  }
  Read read;
  read.group = std::move(found);
  return read;
}

// Meant for a text variable as read returns it. The subtractions here have no check of their own
// and rely on read having refused a text shorter than least_text. Wrong sizes and checksums are
// recorded in flags, and the text is decoded all the same.
Text text_of(const Variable& variable) {
  Text text;
  const Bytes stored = variable.stored;
  // Starts with the two size bytes and ends before the checksum. The checksum is taken over all of
  // this, so it covers the size but not the lead.
  const Bytes data = stored.subspan(data_lead, stored.size() - data_lead - checksum_size);
  // The size counts what follows it.
  text.data_size = data.size() - 2;
  text.size_differs = !varfile::data_size_fits(be16(data), text.data_size);
  text.checksum_differs = !varfile::checksum_fits(
      le16(stored.last(checksum_size)), varfile::checksum(data), stored.size() - least_text);
  // Decoded as the text of a single-variable file whose header holds the
  // rest: through the checksum, as a file's is read to its end.
  varfile::TextDecoder decoder;
  // The decoder expects a file from its first byte, so it is fed a header of zeros, whose output
  // is ignored, before the stored bytes.
  std::array<std::uint8_t, varfile::data_offset> header{};
  decoder.decode(header);
  text.pc.assign(stored.begin(), stored.end());
  const auto decoded = decoder.decode(text.pc);
  // The decoded bytes may overlap the buffer they are moved to the front of, which memcpy would
  // not allow.
  std::memmove(text.pc.data(), decoded.data(), decoded.size());
  text.pc.resize(decoded.size());
  // Asked before finish, so that it tells whether the stored bytes themselves brought the text to
  // its end.
  text.unterminated = !decoder.finished();
  const auto rest = decoder.finish();
  text.pc.insert(text.pc.end(), rest.begin(), rest.end());
  return text;
}

std::optional<std::string_view> type_name(std::uint8_t type) {
  switch (type) {
    case 0x00: return "expression";
    case 0x04: return "list";
    case 0x06: return "matrix";
    case 0x0A: return "data";
    case 0x0B: return "text";
    case 0x0C: return "string";
    case 0x0D: return "graph database";
    case 0x0E: return "figure";
    case 0x10: return "picture";
    case 0x12: return "program";
    case 0x13: return "function";
    case 0x14: return "macro";
    case 0x21: return "assembly program";
    default: break;
  }
  return std::nullopt;
}

// Gives nothing for an empty list, for a file too short to be a variable, or when the entries or
// the total size do not fit their fields.
std::optional<std::vector<std::uint8_t>> write(std::span<const Bytes> files,
                                               std::string_view comment) {
  if (files.empty()) return std::nullopt;
  for (const Bytes file : files)
    if (file.size() < varfile::overhead) return std::nullopt;
  // One file needs no group: it comes back byte for byte, and the comment is not used.
  if (files.size() == 1) return std::vector<std::uint8_t>(files[0].begin(), files[0].end());
  const auto folder_of = [](Bytes file) { return name_at(file.subspan(varfile::folder_offset)); };
  // A folder entry before each run of variables in one folder.
  std::size_t entries = files.size();
  // Only neighbours are compared. Files in folders a, a, b make 5 entries, but a, b, a make 6,
  // with folder a listed twice. The loop that fills the table repeats this test, and the two must
  // agree or the rows would not match the space set aside.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (i == 0 || folder_of(files[i]) != folder_of(files[i - 1])) ++entries;
  if (entries > 0xFFFF) return std::nullopt;
  const std::size_t data_start = table_offset + entries * entry_size + table_end_size;
  std::size_t size = data_start;
  for (const Bytes file : files) size += file.size() - varfile::data_offset;
  // Offsets and the total are stored in 32 bits, so this limit is what makes the narrowing casts
  // below lossless.
  if (size > 0xFFFFFFFFu) return std::nullopt;

  // Whatever is not set below stays zero. That includes the folder name in the header, which read
  // takes as "main" until the first folder entry replaces it.
  std::vector<std::uint8_t> out(size, 0);
  // The first file decides the model for the whole group.
  std::copy_n(files[0].begin(), varfile::signature_size, out.begin());
  put_le16(&out[varfile::marker1_offset], 1);
  std::fill_n(&out[varfile::description_offset], description_length, ' ');
  // A longer comment is cut at description_length; a shorter one keeps the blanks filled in before
  // it.
  std::copy_n(comment.begin(), std::min(comment.size(), description_length),
              &out[varfile::description_offset]);
  put_le16(&out[count_offset], static_cast<std::uint16_t>(entries));
  std::size_t row = table_offset;
  std::size_t data = data_start;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Bytes file = files[i];
    const auto offset = static_cast<std::uint32_t>(data);
    if (i == 0 || folder_of(file) != folder_of(files[i - 1])) {
      std::size_t run = 1;
      while (i + run < files.size() && folder_of(files[i + run]) == folder_of(file)) ++run;
      // A folder entry carries the offset of its first variable's data, the same one that the
      // variable's own row gets next.
      put_le32(&out[row], offset);
      std::copy_n(file.begin() + varfile::folder_offset, varfile::name_field_size,
                  &out[row + entry_name_offset]);
      out[row + entry_type_offset] = folder_type;
      // The run fits in 16 bits because it is smaller than the number of entries, checked above.
      put_le16(&out[row + entry_count_offset], static_cast<std::uint16_t>(run));
      row += entry_size;
    }
    put_le32(&out[row], offset);
    std::copy_n(file.begin() + varfile::varname_offset, varfile::name_field_size,
                &out[row + entry_name_offset]);
    out[row + entry_type_offset] = file[varfile::type_offset];
    row += entry_size;
    std::copy(file.begin() + varfile::data_offset, file.end(), &out[data]);
    data += file.size() - varfile::data_offset;
  }
  // After the last variable, row stands just past the table, where read looks for the size and the
  // marker.
  put_le32(&out[row], static_cast<std::uint32_t>(size));
  std::copy_n(varfile::magic, sizeof varfile::magic, &out[row + 4]);
  return out;
}

// With utf8 set, each calculator byte is turned into its character by itself. Otherwise the local
// conversion is used if there is one, and without it the calculator's bytes pass through as they
// are.
std::string spelled(std::string_view calculator_name, const Spelling& spelling) {
  if (spelling.utf8) {
    std::string out;
    for (const char c : calculator_name) out += charset::utf8_of(static_cast<std::uint8_t>(c));
    return out;
  }
  return spelling.local ? spelling.local(calculator_name) : std::string(calculator_name);
}

namespace {

// A part of a file name with what a file name may not hold replaced.
std::string file_name_part(std::string_view name) {
  std::string out(name);
  constexpr std::string_view refused = "/\\:*?\"<>|";
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || refused.find(c) != std::string_view::npos) c = '_';
  }
  // U+0080 to U+009F, the C1 controls, in UTF-8.
  for (std::size_t at = 0; at + 1 < out.size(); ++at)
    if (static_cast<unsigned char>(out[at]) == 0xC2 &&
        static_cast<unsigned char>(out[at + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[at + 1]) <= 0x9F)
      out.replace(at, 2, "_");
  // Must come before the next lines, as front() needs at least one character.
  if (out.empty()) return "_";
  if (out.front() == '.') out.front() = '_';
  // Windows drops dots and blanks at the end of a name. Each one in the closing run is replaced,
  // so "notes. " becomes "notes__".
  for (auto c = out.rbegin(); c != out.rend() && (*c == '.' || *c == ' '); ++c) *c = '_';
  return out;
}

// A file name stem that names no device, whatever follows it.
std::string not_a_device(std::string stem) {
  // The extension is added because a device's name is read only up to the first dot: "con" becomes
  // "_con", and "nul.a" becomes "_nul.a".
  return devices::device_named(stem + ".txt") ? "_" + stem : stem;
}

// The file name as a file system that ignores case compares it: the
// letters of the calculator's character set (Latin, accented Latin and
// Greek) in lower case, every other byte as it is.
std::string folded(std::string_view name) {
  std::string out;
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const utf8::Decoded decoded = utf8::decode_one(bytes.subspan(at));
    if (decoded.kind != utf8::Decoded::Outcome::character) {
      // A byte that does not decode is kept and skipped alone, so the loop moves on whatever the
      // name holds, as with names in a local code page.
      out += static_cast<char>(bytes[at++]);
      continue;
    }
    char32_t c = decoded.character;
    // In these ranges the small letter lies 0x20 above its capital: U+00C9 gives U+00E9 and U+03A3
    // gives U+03C3. U+00D7 is the multiplication sign and U+03A2 is unassigned, so both are left
    // out.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
      c += 0x20;
    utf8::append(c, out);
    at += decoded.length;
  }
  return out;
}

}  // namespace

// Returns one name for each text, in the same order. Clashes are settled in two passes, first by
// folder and then by number, and both compare names through key, so that "Notes" and "notes" clash
// when case is ignored.
std::vector<std::string> file_names(std::span<const Variable> texts, const Spelling& spelling,
                                    bool ignore_case) {
  const auto key = [ignore_case](const std::string& name) {
    return ignore_case ? folded(name) : name;
  };
  std::vector<std::string> stems;
  for (const Variable& text : texts)
    stems.push_back(not_a_device(file_name_part(spelled(text.name, spelling))));
  // Names that two texts share take their folders.
  std::vector<std::string> keys;
  for (const std::string& stem : stems) keys.push_back(key(stem));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string stem = stems[i];
    // Every text that shares a name gets its folder, the first one included: "notes" in main and
    // in work become "main.notes" and "work.notes". The joined stem is checked for devices again,
    // since a folder named "con" would now come first.
    if (std::count(keys.begin(), keys.end(), keys[i]) > 1)
      stem = not_a_device(file_name_part(spelled(texts[i].folder, spelling)) + "." + stem);
    names.push_back(stem);
  }
  // What is still the same as a name before it is numbered.
  std::vector<std::string> taken;
  for (std::string& name : names) {
    std::string candidate = name + ".txt";
    // Numbers start at 2, so two texts that both end up as "main.notes" become "main.notes.txt"
    // and "main.notes~2.txt". Each candidate is tested against all names already given, numbered
    // ones too.
    for (unsigned n = 2; std::find(taken.begin(), taken.end(), key(candidate)) != taken.end(); ++n)
      candidate = name + "~" + std::to_string(n) + ".txt";
    taken.push_back(key(candidate));
    name = std::move(candidate);
  }
  return names;
}

std::optional<targets> group_extension_model(std::string_view spec) {
  const auto dot = spec.find_last_of('.');
  // The dot and exactly three characters must end the spec. In "a.89g/list" the last dot is
  // followed by more, so a folder's extension is not mistaken for the file's.
  if (dot == std::string_view::npos || spec.size() - dot != 4) return std::nullopt;
  std::string extension(spec.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "89g") return targets::TI89;
  if (extension == "92g") return targets::TI92;
  if (extension == "9xg") return targets::TI92P;
  if (extension == "v2g") return targets::V200;
  return std::nullopt;
}

std::string_view group_extension(targets model) {
  switch (model) {
    case targets::TI92: return ".92g";
    case targets::TI92P: return ".9xg";
    case targets::V200: return ".v2g";
    // An unset model gets the TI89 extension, in line with target_of, which falls back to the same
    // model.
    case targets::INVALID:
    case targets::TI89: break;
  }
  return ".89g";
}

// Works on single bytes of the calculator's character set, unlike folded, which reads UTF-8. 0xC9
// becomes 0xE9, while 0xD7 stays, being no letter. The result is for comparing only; names are
// stored as they were written.
std::string compared_form(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
      c = static_cast<char>(byte + 0x20);
  }
  return out;
}

// Keeps the order of the wanted names and leaves the first of each kind unchanged. If one name
// finds no free number up to 99, the whole list is refused.
std::optional<std::vector<std::string>> variable_names(std::span<const std::string> wanted) {
  std::vector<std::string> names;
  std::vector<std::string> taken;
  const auto is_taken = [&taken](const std::string& name) {
    return std::find(taken.begin(), taken.end(), compared_form(name)) != taken.end();
  };
  for (const std::string& name : wanted) {
    std::string chosen = name;
    for (unsigned n = 1; is_taken(chosen); ++n) {
      if (n > 99) return std::nullopt;
      const std::string number = std::to_string(n);
      // The number is put on the wanted name, not on the last attempt, so a third "notes" becomes
      // "notes2" and not "notes12". A long name loses as many closing bytes as the number needs to
      // fit the field.
      chosen = name.substr(0, varfile::name_field_size - number.size()) + number;
    }
    taken.push_back(compared_form(chosen));
    names.push_back(std::move(chosen));
  }
  return names;
}

}  // namespace group_file
