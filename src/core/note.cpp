/*
 * Turns a note's topic into a fixed text identifier, spelled exactly like its enumerator, so that
 * a reader outside C++ can tell the topics apart by name. The mapping is a single switch with no
 * state, and it does not depend on the order or the numeric values of the enumerators.
 */
#include "note.hpp"

namespace notes {

// The view points into a string literal, so it stays valid for the whole run and the caller may
// keep it without copying.
std::string_view name_of(Topic kind) {
  // There is no default label, so a compiler that checks switches over enums can point out a topic
  // added without a name here.
  switch (kind) {
    case Topic::lone_line_feeds: return "lone_line_feeds";
    case Topic::mixed_line_ends: return "mixed_line_ends";
    case Topic::utf8_copied: return "utf8_copied";
    case Topic::c1_bytes: return "c1_bytes";
    case Topic::replaced: return "replaced";
    case Topic::not_utf8_text: return "not_utf8_text";
    case Topic::too_short: return "too_short";
    case Topic::no_signature: return "no_signature";
    case Topic::variables: return "variables";
    case Topic::type: return "type";
    case Topic::sizes: return "sizes";
    case Topic::unterminated: return "unterminated";
    case Topic::checksum: return "checksum";
    case Topic::high_bytes: return "high_bytes";
    case Topic::variable_name: return "variable_name";
    case Topic::folder_name: return "folder_name";
    case Topic::appeared: return "appeared";
    case Topic::no_keys: return "no_keys";
    case Topic::passed_over: return "passed_over";
    case Topic::ask_alone: return "ask_alone";
    case Topic::lost_capabilities: return "lost_capabilities";
    case Topic::lost_special_bits: return "lost_special_bits";
    case Topic::lost_flags: return "lost_flags";
    case Topic::utf16_without_u: return "utf16_without_u";
    case Topic::utf8_read_as_windows1252: return "utf8_read_as_windows1252";
    case Topic::zero_byte: return "zero_byte";
    case Topic::zero_byte_more: return "zero_byte_more";
    case Topic::utf16_without_mark: return "utf16_without_mark";
    case Topic::no_near_form: return "no_near_form";
    // This and the next three are the group counterparts of type, sizes, unterminated and
    // checksum; the distinct names keep the two sets apart.
    case Topic::not_text_variable: return "not_text_variable";
    case Topic::variable_sizes: return "variable_sizes";
    case Topic::variable_unterminated: return "variable_unterminated";
    case Topic::variable_checksum: return "variable_checksum";
    case Topic::group_names: return "group_names";
    case Topic::group_failed: return "group_failed";
    case Topic::untypable_control: return "untypable_control";
    case Topic::untypable_cmd_double_quote: return "untypable_cmd_double_quote";
    case Topic::untypable_cmd_percent: return "untypable_cmd_percent";
    case Topic::untypable_powershell_expands: return "untypable_powershell_expands";
    case Topic::untypable_powershell_double_quote: return "untypable_powershell_double_quote";
    case Topic::untypable_powershell_empty: return "untypable_powershell_empty";
    case Topic::untypable_code_page: return "untypable_code_page";
  }
  // Reached only by a value that matches no enumerator, such as 200 cast to Topic, which its
  // std::uint8_t base can hold.
  return "";
}

}  // namespace notes
