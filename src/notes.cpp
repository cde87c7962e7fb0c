/*
 * Turns a note's record into words and sends it on its way. One switch maps a kind to a fixed
 * identifier, the other builds an English sentence from the record's fields, and neither keeps
 * state or prints. Both forms of tell add the same "mirvex: note: " prefix and line end to that
 * sentence, write it out, then hand the unchanged record to console::keep. A new kind needs a case
 * in both switches, or it gets an empty name and an empty sentence.
 */
#include "notes.hpp"

#include <cstdio>

#include "console.hpp"
#include "voice.hpp"

namespace notes {

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler that checks enum switches report a kind left out.
std::string_view name_of(Kind kind) {
  switch (kind) {
    case Kind::lone_line_feeds: return "lone_line_feeds";
    case Kind::mixed_line_ends: return "mixed_line_ends";
    case Kind::utf8_copied: return "utf8_copied";
    case Kind::c1_bytes: return "c1_bytes";
    case Kind::replaced: return "replaced";
    case Kind::not_utf8_text: return "not_utf8_text";
    case Kind::too_short: return "too_short";
    case Kind::no_signature: return "no_signature";
    case Kind::variables: return "variables";
    case Kind::type: return "type";
    case Kind::sizes: return "sizes";
    case Kind::unterminated: return "unterminated";
    case Kind::checksum: return "checksum";
    case Kind::high_bytes: return "high_bytes";
    case Kind::variable_name: return "variable_name";
    case Kind::folder_name: return "folder_name";
    case Kind::appeared: return "appeared";
    case Kind::no_keys: return "no_keys";
    case Kind::passed_over: return "passed_over";
    case Kind::run_instead: return "run_instead";
    case Kind::ask_alone: return "ask_alone";
    case Kind::use_nearest: return "use_nearest";
    case Kind::lost_capabilities: return "lost_capabilities";
    case Kind::lost_special_bits: return "lost_special_bits";
    case Kind::utf16_without_u: return "utf16_without_u";
    case Kind::utf8_read_as_windows1252: return "utf8_read_as_windows1252";
  }
  // Reached only by a value that matches no case above; it yields an empty name rather than
  // running off the end of the function.
  return "";
}

// Which fields count depends on the kind: each case reads only those its sentence needs, and a
// field that was left unset prints as 0 or as nothing.
std::string text(const Note& note) {
  const auto number = [](std::size_t value) { return std::to_string(value); };
  const bool one = note.count == 1;
  switch (note.kind) {
    case Kind::lone_line_feeds:
      return "the lines of this text end in LF alone and become one calculator line; -l keeps them";
    case Kind::mixed_line_ends:
      return "this text mixes CR LF and LF line ends; line " + number(note.line) +
             " is the first to end in LF alone, which joins the next line; -l keeps such lines";
    case Kind::utf8_copied:
      return "this text holds UTF-8 characters, copied byte for byte; -u converts them";
    case Kind::c1_bytes:
      return std::string(
                 "this text holds bytes 0x80 to 0x9F outside UTF-8, which the calculator shows "
                 "as Greek letters and symbols; a Windows text converts with -w, or is ") +
             console::windows_text_route();
    case Kind::replaced:
      return number(note.count) + (one ? " character" : " characters") +
             " without a calculator equivalent " + (one ? "was" : "were") + " replaced by " +
             (one ? "its" : "their") + " nearest, " + (one ? "at" : "the first at") + " line " +
             number(note.line) + ", column " + number(note.column);
    case Kind::not_utf8_text:
      return std::string(
                 "this text does not look like UTF-8; a Windows text converts with -w, or is ") +
             console::windows_text_route();
    case Kind::too_short:
      return "this file of " + number(note.count) + (one ? " byte" : " bytes") +
             " is shorter than a variable file can be; its bytes after offset 90 were copied";
    case Kind::no_signature:
      return "this file has no **TI89**, **TI92**, **TI92P* or **V200** signature; its bytes after "
             "offset 90 were copied";
    case Kind::variables:
      return "this file holds " + number(note.count) +
             " variables, not one: a group or backup file";
    case Kind::type: {
      // The count holds a type byte here, shown as at least two hex digits: 12 becomes "0x0C".
      // That takes five chars with the terminator; snprintf would cut a larger count to the seven
      // that fit.
      char type[8];
      std::snprintf(type, sizeof type, "0x%02zX", note.count);
      return std::string("this variable is of type ") + type + ", not 0x0B text";
    }
    case Kind::sizes:
      return "the size fields of this file disagree with its length of " + number(note.count) +
             " bytes";
    case Kind::unterminated:
      return "the text runs to the end of the file without its zero terminator";
    case Kind::checksum: return "the checksum of this file does not match its bytes";
    case Kind::high_bytes:
      return "this text holds bytes above 0x7F, copied byte for byte; -u writes them as UTF-8";
    case Kind::variable_name:
    case Kind::folder_name:
      // Both kinds share this sentence and differ in one word. The suggestion is not worded here,
      // so it reaches only those who read the record.
      return std::string("the calculator may refuse the ") +
             (note.kind == Kind::folder_name ? "folder" : "variable") + " name '" + note.name +
             "': it takes letters, digits and _, and no digit first; stored as given";
    case Kind::appeared: return "'" + note.name + "' appeared during the run and is kept";
    case Kind::no_keys:
      return "standard input holds the text and there is no terminal: no key can be read";
    // No space follows the colon, so the one before the first argument has to come from the name
    // itself.
    case Kind::passed_over: return "passed over, one file a run:" + note.name;
    case Kind::run_instead: return "to convert " + note.name + ", run: " + note.suggestion;
    case Kind::utf16_without_u:
      return "this text is UTF-16 (a byte-order mark " + note.name + " starts it): run with -u";
    case Kind::utf8_read_as_windows1252:
      return "this text holds UTF-8 characters, read byte for byte as Windows-1252; -u reads UTF-8";
    case Kind::lost_capabilities:
      // For the two lost_ kinds the suggestion carries the reason for the loss, which ends the
      // line.
      return "'" + note.name + "' is written without its file capabilities: " + note.suggestion;
    case Kind::lost_special_bits:
      return "'" + note.name +
             "' is written without its set-user-ID, set-group-ID or sticky bit: " + note.suggestion;
    case Kind::use_nearest:
      return "-t replaces them by their nearest characters: " + note.suggestion;
    case Kind::ask_alone:
      return "for " + note.suggestion + ", run " + note.name + " alone: mirvex " + note.name;
  }
  return "";
}

void tell(const Note& note) {
  // The sentence goes in as an argument, not as the format, so a percent sign in a file name
  // prints as it is.
  std::fprintf(stderr, "mirvex: note: %s\n", text(note).c_str());
  console::keep(note);
}

void tell(const Note& note, const Voice& voice) {
  // Must word the line as the overload above does; only the way out differs.
  voice.err("mirvex: note: " + text(note) + "\n");
  console::keep(note);
}

}  // namespace notes
