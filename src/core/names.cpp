#include "names.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "charset.hpp"
#include "utf8.hpp"

namespace names {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A calculator byte a name may hold: a letter, a digit or _.
bool name_byte(std::uint8_t byte) {
  return charset::is_letter(byte) || is_digit(static_cast<char>(byte)) || byte == '_';
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The next character of a UTF-8 name with the combining marks after it,
// or the one byte that is no character; its bytes and whether it is one.
struct Piece {
  std::string_view bytes;
  bool character = false;
};
Piece next_piece(std::string_view text, bool with_marks) {
  const auto bytes = bytes_of(text);
  const utf8::Decoded first = utf8::decode_one(bytes);
  if (first.kind != utf8::Decoded::Outcome::character) return {text.substr(0, 1), false};
  std::size_t length = first.length;
  while (with_marks && length < bytes.size()) {
    const utf8::Decoded mark = utf8::decode_one(bytes.subspan(length));
    if (mark.kind != utf8::Decoded::Outcome::character || !charset::is_mark(mark.character)) break;
    length += mark.length;
  }
  return {text.substr(0, length), true};
}

// The calculator byte of a UTF-8 character and its marks, when it is one a
// name may hold; a mark that does not compose is dropped with the rest.
std::optional<std::uint8_t> name_byte_of(const Piece& piece) {
  if (!piece.character) return std::nullopt;
  for (const std::string_view tried :
       {piece.bytes, piece.bytes.substr(0, utf8::decode_one(bytes_of(piece.bytes)).length)}) {
    const auto calculator = charset::to_calculator(tried);
    if (calculator && calculator->size() == 1 &&
        name_byte(static_cast<std::uint8_t>(calculator->front())))
      return static_cast<std::uint8_t>(calculator->front());
  }
  return std::nullopt;
}

// The name a rule keeps, built a piece at a time: the kept pieces in the
// name's spelling and the calculator bytes they stand for, at most 8.
class TakenName {
 public:
  // Keeps a piece of calculator_bytes bytes; false once the name is full.
  bool keep(std::string_view spelled, std::string_view calculator_bytes) {
    const bool digit_first = calculator_.empty() && is_digit(calculator_bytes.front());
    if (calculator_.size() + calculator_bytes.size() + (digit_first ? 1 : 0) > max_name)
      return false;
    if (digit_first) {
      spelled_ += 'n';
      calculator_ += 'n';
    }
    spelled_ += spelled;
    calculator_ += calculator_bytes;
    return true;
  }
  std::string spelled() && { return spelled_.empty() ? std::string("notes") : std::move(spelled_); }

 private:
  std::string spelled_;
  std::string calculator_;
};

std::string taken_from_bytes(std::string_view name) {
  TakenName taken;
  for (std::size_t at = 0; at < name.size(); ++at)
    if (name_byte(static_cast<std::uint8_t>(name[at])) &&
        !taken.keep(name.substr(at, 1), name.substr(at, 1)))
      break;
  return std::move(taken).spelled();
}

std::string taken_from_utf8(std::string_view name) {
  TakenName taken;
  for (std::size_t at = 0; at < name.size();) {
    const Piece piece = next_piece(name.substr(at), true);
    at += piece.bytes.size();
    const auto byte = name_byte_of(piece);
    if (!byte) continue;
    const char calculator = static_cast<char>(*byte);
    if (!taken.keep(charset::utf8_of(*byte), std::string_view(&calculator, 1))) break;
  }
  return std::move(taken).spelled();
}

std::string taken_from_local(std::string_view name, const LocalCodePage& local) {
  TakenName taken;
  for (std::size_t at = 0; at < name.size();) {
    const Piece piece = next_piece(name.substr(at), false);
    at += piece.bytes.size();
    if (!piece.character) continue;
    const auto spelled = local(utf8::decode_one(bytes_of(piece.bytes)).character);
    if (!spelled || spelled->empty() || !std::all_of(spelled->begin(), spelled->end(), [](char c) {
          return name_byte(static_cast<std::uint8_t>(c));
        }))
      continue;
    if (!taken.keep(piece.bytes, *spelled)) break;
  }
  return std::move(taken).spelled();
}

// Why a UTF-8 name, or its bytes, cannot be stored.
NameProblem::Cause refusal(std::string_view typed, bool utf8) {
  using Cause = NameProblem::Cause;
  if (typed.empty()) return Cause::empty;
  if (utf8 && !utf8::prefix(typed, typed.size())) return Cause::not_utf8;
  if (utf8 && !charset::to_calculator(typed)) return Cause::not_calculator;
  return Cause::too_long;
}

}  // namespace

bool calculator_takes_name(std::string_view calculator_bytes) {
  if (calculator_bytes.empty() || is_digit(calculator_bytes.front())) return false;
  return std::all_of(calculator_bytes.begin(), calculator_bytes.end(),
                     [](char c) { return name_byte(static_cast<std::uint8_t>(c)); });
}

std::string name_the_calculator_takes(std::string_view name, bool utf8,
                                      const LocalCodePage& local) {
  if (utf8) return taken_from_utf8(name);
  if (local) return taken_from_local(name, local);
  return taken_from_bytes(name);
}

Stored stored(std::string_view typed, bool utf8, const LocalCodePage& local) {
  std::optional<std::string> name(typed);
  if (utf8) {
    name = charset::to_calculator(typed);
  } else if (local) {
    // A look-alike is not the name that was typed.
    LocalPrefix prefix = local_prefix(typed, std::string_view::npos, local);
    if (!prefix.exact) {
      // What -u would make of it says whether -u stores it.
      const Stored as_utf8 = stored(typed, true);
      return {std::nullopt, as_utf8.bytes ? NameProblem::Cause::not_in_code_page : as_utf8.why};
    }
    name = std::move(prefix.local);
  }
  if (!name || name->empty() || name->size() > max_name)
    return {std::nullopt, refusal(typed, utf8)};
  return {std::move(name), NameProblem::Cause::empty};
}

DerivedOrWhy derived(std::string_view spec, bool utf8, bool to_pc, const LocalCodePage& local) {
  std::string_view name = base_name(spec);
  name = name.substr(0, name.find('.'));
  if (!utf8 && local) {
    // Eight bytes of the local code page, cut between characters; -ip only
    // needs the output's name, -ic stores them and so needs them exact.
    LocalPrefix prefix = local_prefix(name, max_name, local);
    if (!to_pc && !prefix.exact) {
      const DerivedOrWhy as_utf8 = derived(spec, true, to_pc);
      return {std::nullopt, as_utf8.name ? NameProblem::Cause::not_in_code_page : as_utf8.why};
    }
    return {Derived{std::move(prefix.local), std::string(name.substr(0, prefix.pc_bytes))}};
  }
  // Cut at 8 characters before anything is checked: what follows them
  // does not matter.
  name = name.substr(0, utf8 ? character_prefix(name, max_name) : max_name);
  if (!utf8 || to_pc) {
    const std::string first(name);
    return {Derived{first, first}};
  }
  const auto prefix = charset::calculator_prefix(name, max_name);
  if (!prefix) return {std::nullopt, refusal(spec, utf8)};
  return {Derived{prefix->calculator, std::string(name.substr(0, prefix->pc_bytes))}};
}

std::string_view base_name(std::string_view spec) {
  const auto separator = spec.find_last_of("\\:/");
  return separator == std::string_view::npos ? spec : spec.substr(separator + 1);
}

bool spec_fits(std::string_view spec, bool utf8, const LocalCodePage& local) {
  if (utf8) return character_prefix(spec, max_file_spec) == spec.size();
  if (local) return local_prefix(spec, std::string_view::npos, local).local.size() <= max_file_spec;
  return spec.size() <= max_file_spec;
}

std::string name_that_fits(std::string_view name, bool utf8) {
  const std::size_t dot = name.find_last_of('.');
  const std::string_view extension =
      dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
  const std::string_view base = name.substr(0, name.size() - extension.size());
  const std::size_t length = utf8 ? character_prefix(name, max_file_spec) : max_file_spec;
  if (length >= name.size()) return std::string(name);
  // An extension that leaves too little room is cut with the rest.
  if (extension.size() + max_name > max_file_spec) return std::string(name.substr(0, length));
  const std::size_t room = max_file_spec - extension.size();
  const std::size_t kept = utf8 ? character_prefix(base, room) : std::min(room, base.size());
  return std::string(base.substr(0, kept)) + std::string(extension);
}

std::size_t character_prefix(std::string_view text, std::size_t count) {
  const auto bytes = bytes_of(text);
  std::size_t at = 0;
  std::size_t taken = 0;
  char32_t last = 0;
  while (at < bytes.size()) {
    const utf8::Decoded decoded = utf8::decode_one(bytes.subspan(at));
    const bool character = decoded.kind == utf8::Decoded::Outcome::character;
    const bool bar = character && last != 0 && last < 0x80 &&
                     charset::compose(static_cast<std::uint8_t>(last), decoded.character);
    if (!bar) {
      if (taken == count) break;
      ++taken;
    }
    last = bar || !character ? 0 : decoded.character;
    at += character ? decoded.length : 1;
  }
  return at;
}

LocalPrefix local_prefix(std::string_view utf8, std::size_t max_bytes, const LocalCodePage& local) {
  LocalPrefix prefix;
  while (prefix.pc_bytes < utf8.size()) {
    const utf8::Decoded decoded = utf8::decode_one(bytes_of(utf8.substr(prefix.pc_bytes)));
    const bool character = decoded.kind == utf8::Decoded::Outcome::character;
    std::string spelled;
    if (character) spelled = local(decoded.character).value_or(std::string());
    const bool exact = !spelled.empty();
    if (prefix.local.size() + (exact ? spelled.size() : 1) > max_bytes) break;
    if (exact) {
      prefix.local += spelled;
    } else {
      prefix.local += '?';
    }
    prefix.exact = prefix.exact && exact;
    prefix.pc_bytes += character ? decoded.length : 1;
  }
  return prefix;
}

}  // namespace names
