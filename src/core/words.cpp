#include "words.hpp"

#include <array>

namespace words {
namespace {

constexpr std::size_t size_of(std::span<const std::span<const Row>> of) {
  std::size_t size = 0;
  for (const std::span<const Row> table : of)
    for (const Row& row : table) size += row.key.size() + 1 + row.english.size() + 1;
  return size;
}

// The rows as the program holds them when it runs: one block of text,
// "key\0english\0" after one another, the families' first, without a
// pointer for each (the page's module is smaller so).
constexpr std::array<char, size_of(tables)> block = [] {
  std::array<char, size_of(tables)> out{};
  std::size_t at = 0;
  for (const std::span<const Row> table : tables) {
    for (const Row& row : table) {
      for (const char c : row.key) out[at++] = c;
      out[at++] = '\0';
      for (const char c : row.english) out[at++] = c;
      out[at++] = '\0';
    }
  }
  return out;
}();
constexpr std::size_t families_size = size_of(families);

// Calls visit with each row's key and English, up to the end given, until
// it returns true.
template <typename Visit>
void each_row(std::size_t end, Visit visit) {
  for (std::size_t at = 0; at < end;) {
    const std::string_view key(&block[at]);
    at += key.size() + 1;
    const std::string_view english(&block[at]);
    at += english.size() + 1;
    if (visit(key, english)) return;
  }
}

std::optional<std::string_view> find(std::string_view wanted) {
  std::optional<std::string_view> found;
  each_row(block.size(), [&](std::string_view key, std::string_view english) {
    if (key == wanted) found = english;
    return found.has_value();
  });
  return found;
}

}  // namespace

std::optional<std::string_view> english(std::string_view key, std::optional<std::size_t> count) {
  if (count == 1)
    if (const auto one = find(std::string(key) + "_one")) return one;
  return find(key);
}

std::string format(std::string_view key, std::initializer_list<Field> fields,
                   std::optional<std::size_t> count) {
  const auto text = english(key, count);
  if (!text) return {};
  std::string out;
  out.reserve(text->size());
  std::size_t at = 0;
  while (at < text->size()) {
    const std::size_t open = text->find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text->find('}', open);
    if (close == std::string_view::npos) {
      out += text->substr(at);
      break;
    }
    out += text->substr(at, open - at);
    const std::string_view name = text->substr(open + 1, close - open - 1);
    const Field* field = nullptr;
    for (const Field& given : fields)
      if (given.name == name) field = &given;
    if (field != nullptr)
      out += field->value;
    else
      out += text->substr(open, close - open + 1);
    at = close + 1;
  }
  return out;
}

namespace {

// The value in upper-case hexadecimal, with at least digits digits.
std::string hex(std::uint32_t value, int digits, std::string prefix) {
  std::string text;
  for (; value != 0 || digits > 0; value >>= 4, --digits)
    text.insert(text.begin(), "0123456789ABCDEF"[value & 15]);
  return prefix + text;
}

}  // namespace

std::string hex_byte(std::size_t value) { return hex(static_cast<std::uint32_t>(value), 2, "0x"); }

std::string code_point(char32_t character) { return hex(character, 4, "U+"); }

std::string right_aligned(std::size_t value) {
  std::string text = std::to_string(value);
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

std::string json() {
  // The rows hold no control character (a test sees to it): a quote and a
  // backslash are all there is to escape.
  const auto quoted = [](std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  };
  std::string out = "{";
  each_row(families_size, [&](std::string_view key, std::string_view english) {
    if (out.size() > 1) out += ',';
    quoted(out, key);
    out += ':';
    quoted(out, english);
    return false;
  });
  return out + '}';
}

}  // namespace words
