/*
 * Builds a copy of a name in one pass from left to right, a '?' for each control character, and
 * finds whether a name holds one by comparing it with that copy.
 */
#include "shown.hpp"

namespace shown {
namespace {

bool is_c0_or_delete(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would pass for less than 0x20.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
bool is_c1_at(std::string_view name, std::size_t at) {
  // A C2 that ends the name has no second byte to read, and stays.
  return at + 1 < name.size() && static_cast<unsigned char>(name[at]) == 0xC2 &&
         static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(name[at + 1]) <= 0x9F;
}

}  // namespace

std::string safely(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (is_c1_at(name, at)) {
      out += '?';
      // Steps over the second byte too: C2 9B gives one '?', with no 9B left after it.
      ++at;
    } else {
      out += is_c0_or_delete(name[at]) ? '?' : name[at];
    }
  }
  return out;
}

// A '?' is no control character itself, so each replacement makes the copy differ.
bool has_control(std::string_view name) { return safely(name) != name; }

}  // namespace shown
