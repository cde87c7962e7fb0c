#include "words.hpp"

#include <cstdio>

namespace words {
namespace {

std::optional<std::string_view> find(std::string_view key) {
  for (const std::span<const Row> table : tables)
    for (const Row& row : table)
      if (row.key == key) return row.english;
  return std::nullopt;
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

std::string hex_byte(std::size_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%02zX", value);
  return text;
}

std::string code_point(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(character));
  return text;
}

std::string right_aligned(std::size_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%5zu", value);
  return text;
}

std::string json() {
  // The rows hold no quote, backslash or control character (a test sees to
  // it): each is a JSON string as it stands.
  std::string out = "{";
  for (const std::span<const Row> family : families) {
    for (const Row& row : family) {
      if (out.size() > 1) out += ',';
      out += '"';
      out += row.key;
      out += "\":\"";
      out += row.english;
      out += '"';
    }
  }
  return out + '}';
}

}  // namespace words
