// The words of the program's records, in English: one table for each
// family, the notes, the failures with the lines that say why, and the
// fixes. The command line's lines are formatted from these rows, and the
// page takes its English words of the records from the same rows (json()
// below, which the page's module exports), so that a person reading a line
// and the page drawing a record are told the same. Pure: tables and
// formatting, no I/O.
//
// A row is a key and an English template. A placeholder is a field's name
// in braces, such as {count}, and the caller gives the value of each; the
// values are formatted as the families below say. A key ending in _one is
// the singular of the key without it, chosen when the count is 1.
//
// To add a row: put it in its family's table, with a key by the family's
// rule and placeholders from the family's list (a new placeholder is
// written into that list); put its singular beside it where a count
// decides; give the record's fields to format() where it is told; then add
// its French, German, Spanish and Dutch words, with the same placeholders,
// to web/messages/{fr,de,es,nl}.json (the page's English is the module's;
// en.json holds the page's own words only). The unit tests hold every row
// to these rules and the catalogues to the tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace words {

struct Row {
  std::string_view key;
  std::string_view english;
};

// The notes, "mirvex: note: " and a line on standard error. Keys:
// note_<topic> (notes::name_of), route_<how> for the way a Windows text
// reaches the calculator, kind_<type> for what a variable of a group is
// (group_file::type_name, blanks as _). Placeholders: {count} {line} {column} {name}
// {suggestion}, the note's fields; {type} the count as 0x0B; {character}
// the note's character as U+1F600; {route} the English of the platform's
// route row; {command} the command that asks for the help alone; {what}
// the English of the variable's kind row.
inline constexpr Row notes[] = {
    {"note_lone_line_feeds",
     "the lines of this text end in LF alone and become one calculator line; -l keeps them"},
    {"note_mixed_line_ends",
     "this text mixes CR LF and LF line ends; line {line} is the first to end in LF alone, "
     "which joins the next line; -l keeps such lines"},
    {"note_utf8_copied",
     "this text holds UTF-8 characters, copied byte for byte; -u converts them"},
    {"note_c1_bytes",
     "this text holds bytes 0x80 to 0x9F outside UTF-8, which the calculator shows as Greek "
     "letters and symbols; a Windows text converts with -w, or is {route}"},
    {"note_replaced",
     "{count} characters without a calculator equivalent were replaced by their nearest, the "
     "first at line {line}, column {column}"},
    {"note_replaced_one",
     "1 character without a calculator equivalent was replaced by its nearest, at line {line}, "
     "column {column}"},
    {"note_not_utf8_text",
     "this text does not look like UTF-8; a Windows text converts with -w, or is {route}"},
    {"note_too_short",
     "this file of {count} bytes is shorter than a variable file can be; its bytes after offset "
     "90 were copied"},
    {"note_too_short_one",
     "this file of 1 byte is shorter than a variable file can be; its bytes after offset 90 "
     "were copied"},
    {"note_no_signature",
     "this file has no **TI89**, **TI92**, **TI92P* or **V200** signature; its bytes after "
     "offset 90 were copied"},
    {"note_variables", "this file holds {count} variables, not one: a group or backup file"},
    {"note_type", "this variable is of type {type}, not 0x0B text"},
    {"note_sizes", "the size fields of this file disagree with its length of {count} bytes"},
    {"note_unterminated", "the text runs to the end of the file without its zero terminator"},
    {"note_checksum", "the checksum of this file does not match its bytes"},
    {"note_high_bytes",
     "this text holds bytes above 0x7F, copied byte for byte; -u writes them as UTF-8"},
    {"note_variable_name",
     "the calculator may refuse the variable name '{name}': it takes letters, digits and _, and "
     "no digit first; stored as given"},
    {"note_folder_name",
     "the calculator may refuse the folder name '{name}': it takes letters, digits and _, and "
     "no digit first; stored as given"},
    {"note_appeared", "'{name}' appeared during the run and is kept"},
    {"note_no_keys", "standard input holds the text and there is no terminal: no key can be read"},
    {"note_passed_over", "passed over, one file a run:{name}"},
    {"note_ask_alone", "for {suggestion}, run {name} alone: {command}"},
    {"note_utf16_without_u",
     "this text is UTF-16 (a byte-order mark {name} starts it): run with -u"},
    {"note_utf8_read_as_windows1252",
     "this text holds UTF-8 characters, read byte for byte as Windows-1252; -u reads UTF-8"},
    {"note_zero_byte",
     "the text stops at a zero byte at line {line}, column {column}; {count} bytes after it are "
     "not converted"},
    {"note_zero_byte_one",
     "the text stops at a zero byte at line {line}, column {column}; 1 byte after it is not "
     "converted"},
    {"note_zero_byte_more",
     "the text stops at a zero byte at line {line}, column {column}; more than {count} bytes "
     "after it are not converted"},
    {"note_zero_byte_more_one",
     "the text stops at a zero byte at line {line}, column {column}; more than 1 byte after it "
     "is not converted"},
    {"note_utf16_without_mark",
     "this text looks like UTF-16 without a byte-order mark: save it as UTF-8, or as UTF-16 with "
     "its mark, and run with -u"},
    {"note_not_text_variable", "'{name}' is {what}, not a text: passed over"},
    {"kind_expression", "an expression"},
    {"kind_list", "a list"},
    {"kind_matrix", "a matrix"},
    {"kind_data", "data"},
    {"kind_text", "a text"},
    {"kind_string", "a string"},
    {"kind_graph_database", "a graph database"},
    {"kind_figure", "a figure"},
    {"kind_picture", "a picture"},
    {"kind_program", "a program"},
    {"kind_function", "a function"},
    {"kind_macro", "a macro"},
    {"kind_assembly_program", "an assembly program"},
    {"kind_of_type", "a variable of type {type}"},
    {"note_variable_sizes", "the size field of '{name}' disagrees with its data of {count} bytes"},
    {"note_variable_sizes_one", "the size field of '{name}' disagrees with its data of 1 byte"},
    {"note_variable_unterminated",
     "the text of '{name}' runs to the end of its data without its zero terminator"},
    {"note_variable_checksum", "the checksum of '{name}' does not match its bytes"},
    {"note_group_names", "the variables of the group:{name}"},
    {"note_group_failed", "nothing is written, as these files fail:{name}"},
    {"note_untypable_control",
     "the argument '{name}' holds a control character, which cannot be typed: no command is "
     "suggested"},
    {"note_no_near_form",
     "{count} characters have no near form and are written as ?: the first '{name}' "
     "({character}) at line {line}, column {column}"},
    {"note_no_near_form_one",
     "1 character has no near form and is written as ?: '{name}' ({character}) at line {line}, "
     "column {column}"},
    {"route_iconv", "converted first with iconv -f CP1252 -t UTF-8, then with -t"},
};

// The failures: the messages on standard output, each behind two blanks,
// and the lines on standard error that say why, behind "mirvex: ". Keys:
// failure_<status>; problem_<cause> for a problem of a text, one line each,
// and problems_more for the count of the rest (problems_more_at_least when
// the count stopped at the input's bound); name_<cause> and
// name_derived_<cause> for a name refused, file_<cause> for a file,
// option_<cause> for an option of a group refused; group_damaged with
// damage_<cause>, failure_unusable_group, and group_done for the last line
// of -ip of a group, made of group_written, group_kept and group_passed.
// Placeholders: {argument} the option refused; {length} the text's length,
// right-aligned in five places; {line} {column} a problem's place;
// {character} as U+00E9; {byte} as 0xE9; {mark} UTF-8 or UTF-16 and
// {markBytes} its bytes as EF BB BF; {count}; {what} the English of
// variableWord or folderWord; {name} as typed, or the input's spec for a
// derived name; {path} as given, {other} where another program's file
// stands now, {device} the device a path reaches; {problem} a file's line
// and {reason} the system's words for its error; {damage} a damage row,
// {entry} {other} the entries it names; {written} {kept} {passed} their
// rows.
inline constexpr Row failures[] = {
    {"failure_input_not_found", "input file not found"},
    {"failure_text_too_long", "text can not be longer than 65509 characters"},
    {"failure_output_error", "error creating output file"},
    {"failure_bad_option", "Bad Option: {argument}"},
    {"failure_pc_options", "Options invalid when converting to PC text file: -d, -p, -f, and -v"},
    {"failure_no_input", "You must specify an input file"},
    {"failure_spec_too_long", "file spec must be 78 characters or less"},
    {"failure_bad_variable", "Bad variable name"},
    {"failure_bad_folder", "Bad folder name"},
    {"failure_bad_position", "Bad position (must be between 1 and 65510)"},
    {"failure_position_beyond_text",
     "position can not be greater than the length of the text:{length}"},
    {"failure_unusable_group", "group file holds no text variable"},
    {"group_damaged", "group file is damaged: {damage}"},
    {"damage_entry_past_end", "entry {entry} lies past the end"},
    {"damage_table_end_past_end", "the file's size and marker after the table lie past the end"},
    {"damage_no_marker", "the table does not end in A5 5A"},
    {"damage_folder_past_table", "the folder of entry {entry} counts past the table"},
    {"damage_data_in_table", "the data of entry {entry} lies within the table"},
    {"damage_data_past_end", "the data of entry {entry} lies past the end"},
    {"damage_overlap", "the data of entry {entry} overlaps that of entry {other}"},
    {"damage_too_short_for_text", "the data of entry {entry} is too short for a text"},
    {"damage_too_large", "it is longer than any group file can be"},
    {"group_done", "{written}, {kept}, {passed}"},
    {"group_written", "{count} texts written"},
    {"group_written_one", "1 text written"},
    {"group_kept", "{count} kept"},
    {"group_passed", "{count} other variables passed over"},
    {"group_passed_one", "1 other variable passed over"},
    {"problem_not_utf8", "text is not UTF-8 at line {line}, column {column}"},
    {"problem_not_utf16", "text is not UTF-16 at line {line}, column {column}"},
    {"problem_not_windows1252",
     "byte {byte} at line {line}, column {column} is not a Windows-1252 character"},
    {"problem_foreign_mark",
     "text is not Windows-1252: the {mark} byte-order mark {markBytes} starts it; run with -u"},
    {"problem_no_equivalent",
     "character {character} at line {line}, column {column} has no calculator equivalent"},
    {"problems_more", "and {count} more"},
    {"problems_more_at_least", "and at least {count} more"},
    {"variableWord", "variable"},
    {"folderWord", "folder"},
    {"name_empty", "the {what} name is empty"},
    {"name_too_long", "the {what} name '{name}' is longer than 8 characters"},
    {"name_not_calculator", "the {what} name '{name}' holds a character the calculator lacks"},
    {"name_not_utf8", "the {what} name '{name}' is not UTF-8"},
    {"name_not_in_code_page",
     "the {what} name '{name}' has no form in the ANSI code page; -u stores it"},
    {"name_all_numbers_taken",
     "the variable of '{name}' would have the name of 99 others of the group, with every number: "
     "rename files"},
    {"name_derived_empty", "no variable name comes from '{name}': give one with -v"},
    {"name_derived_too_long",
     "no variable name the calculator can store comes from '{name}': give one with -v"},
    {"name_derived_not_calculator",
     "no variable name the calculator can store comes from '{name}': give one with -v"},
    {"name_derived_not_utf8",
     "no variable name the calculator can store comes from '{name}': give one with -v"},
    {"name_derived_not_in_code_page",
     "no variable name the calculator can store comes from '{name}': give one with -v"},
    {"name_derived_all_numbers_taken",
     "the variable of '{name}' would have the name of 99 others of the group, with every number: "
     "rename files"},
    {"file_cannot_read", "cannot read '{path}'"},
    {"file_longer_than_any_file", "'{path}' is longer than any variable or group file"},
    {"file_cannot_write", "cannot write '{path}'"},
    {"file_cannot_replace", "cannot replace '{path}'"},
    {"file_kept", "'{path}' is kept: the answer was not y"},
    {"file_input_itself", "'{path}' is the input itself"},
    {"file_not_a_directory", "'{path}' is not a directory: the texts of a group go into one"},
    {"option_against_group_output",
     "{argument} names another model than the extension of the output, which makes a group of "
     "that model: give none"},
    {"option_one_variable",
     "{argument} is for one variable, and the group holds one for each file, named after it"},
    {"file_with_reason", "{problem}: {reason}"},
};

// The fixes: what a button or a line offers to change, and what the change
// does. Keys: fix<What>; the line of a fix the advisor found, after a
// failure, is fix<Kind> (fixUtf8 and the other encodings it reads the text
// in, fixUtf8Names for the names typed as UTF-8, fixNearest<Encoding> for
// -t with that encoding, fixNearestCommand for -t alone); fixConverts and
// fixTakes end a note that a fix answers. Placeholders: {count} the
// characters a fix replaces; {name} the name it gives, the file it converts
// or the options it leaves out; {command} its command as typed; {encoding}
// the one it reads the text in (UTF-8, UTF-16, Windows-1252); {character}
// one it replaces by nothing.
inline constexpr Row fixes[] = {
    {"fixNearest", "Replace the {count} characters by their nearest"},
    {"fixNearest_one", "Replace the character by its nearest"},
    {"fixNearestAs", "Read it as {encoding} and replace the {count} characters by their nearest"},
    {"fixNearestAs_one", "Read it as {encoding} and replace the character by its nearest"},
    {"fixReadAs", "Read it as {encoding}"},
    {"fixNamesAsUtf8", "Read the names as UTF-8"},
    {"fixKeepLines", "Keep the lines that end in LF alone"},
    {"fixRun", "Run it so"},
    {"fixDropped", "{character} dropped"},
    {"fixName", "Use the name {name}"},
    {"fixLongName", "Convert it as {name}"},
    {"fixHelp", "for the options, run: {command}"},
    {"fixToPc", "this file is a calculator variable, which -ip reads: {command}"},
    {"fixConvertFile", "to convert {name}, run: {command}"},
    {"fixWithout", "without {name}, it converts: {command}"},
    {"fixUtf8", "this text is UTF-8, which -u reads: {command}"},
    {"fixUtf16", "this text is UTF-16, which -u reads: {command}"},
    {"fixUtf8Names", "-u reads the names typed as UTF-8: {command}"},
    {"fixWindows1252", "this text is Windows-1252, which -w reads: {command}"},
    {"fixLineEnds", "-l keeps the lines that end in LF alone: {command}"},
    {"fixNearestUtf8",
     "this text is UTF-8, which -u reads, and -t replaces what the calculator lacks by its "
     "nearest characters: {command}"},
    {"fixNearestUtf16",
     "this text is UTF-16, which -u reads, and -t replaces what the calculator lacks by its "
     "nearest characters: {command}"},
    {"fixNearestWindows1252",
     "this text is Windows-1252, which -w reads, and -t replaces what the calculator lacks by its "
     "nearest characters: {command}"},
    {"fixNearestCommand", "-t replaces them by their nearest characters: {command}"},
    {"fixVariableName", "the calculator takes the variable name '{name}': {command}"},
    {"fixFolderName", "the calculator takes the folder name '{name}': {command}"},
    {"fixFits", "a file spec of 78 characters fits: {command}"},
    {"fixConverts", "this one converts it: {command}"},
    {"fixTakes", "with one it takes: {command}"},
};

// What only the native program says, which no record of the page holds,
// and so no catalogue of the page words: the lines of a run started from
// the Windows desktop (desk_<start>, on standard error, a note but the
// last), the Windows way to convert a Windows text (route_notepad), the
// notes on what a replaced file could not keep, on what cmd and PowerShell
// cannot type and on what a code page cannot print, and the file layer's
// faults in replacing a file.
// Keys and placeholders as in their families; for the desktop's run,
// {command} the command that ran, where it could not be typed {options}
// and the file's {name}, {ran} that line and {directory} where it ran,
// {replaced} the characters -t replaced (desk_replaced, made of their
// pairs and of desk_dropped and desk_and_more). The next steps of a
// command line refused for a reason of its own (note_<cause> of the
// option's refusal, with {argument} the option refused and {other} the one
// given before it that it clashes with), and of a text no fix converts
// (note_no_fix, note_not_a_text), are lines of the command line: the page
// has the failure and the fixes as records; so is the end of a name's note
// whose command keeps the name (note_name_spelled, {name} the option that
// stores it so).
inline constexpr Row command_line[] = {
    {"note_given_twice", "{argument} is given twice: give it once"},
    {"note_second_model", "{other} and {argument} both name the model: give one of them"},
    {"note_second_input", "{other} and {argument} both name the file to convert: give one of them"},
    {"note_second_encoding", "-u and -w both name the text's encoding: give one of them"},
    {"note_name_spelled", "{name} stores it in the calculator's own letters: {command}"},
    {"note_wrong_direction", "-w is for -ic alone"},
    {"note_no_fix", "no fix was found that converts this text"},
    {"note_not_a_text",
     "this file does not look like a text: its first bytes hold NUL or control characters"},
    {"desk_replaced", "-t replaced {replaced}"},
    {"desk_dropped", "{character} dropped"},
    {"desk_and_more", "and more"},
    {"note_lost_capabilities", "'{name}' is written without its file capabilities: {suggestion}"},
    {"note_lost_special_bits",
     "'{name}' is written without its set-user-ID, set-group-ID or sticky bit: {suggestion}"},
    {"note_lost_flags", "'{name}' is written without its file flags {suggestion}"},
    {"note_lost_flags_one", "'{name}' is written without its file flag {suggestion}"},
    {"note_untypable_cmd_double_quote",
     "the argument '{name}' cannot be typed safely into cmd, where its \" ends the quotes: no "
     "command is suggested"},
    {"note_untypable_cmd_percent",
     "the argument '{name}' cannot be typed safely into cmd, which expands %NAME% even inside "
     "quotes: no command is suggested"},
    {"note_untypable_powershell_expands",
     "the argument '{name}' cannot be typed safely into PowerShell, which expands $ and ` even "
     "inside quotes: no command is suggested"},
    {"note_untypable_powershell_double_quote",
     "the argument '{name}' cannot be typed safely into PowerShell, which takes a curly quote for "
     "\": no command is suggested"},
    {"note_untypable_code_page",
     "the argument '{name}' cannot be printed here, where the ANSI code page shows a character it "
     "lacks as ?: no command is suggested"},
    {"note_untypable_powershell_empty",
     "the argument '{name}' cannot be typed into PowerShell, which drops an empty argument: no "
     "command is suggested"},
    {"file_temporary_copy", "cannot write the temporary copy in '{path}'"},
    {"file_partly_written",
     "'{path}' holds part of the new text: the old text could not be written back"},
    {"file_replaced",
     "'{path}' was replaced during its write: the file it was holds part of the new text, and its "
     "old text could not be written back"},
    {"file_stranded",
     "'{path}' holds the new text; the file that appeared there during the run is '{other}' now, "
     "as it could not be put back"},
    {"file_left",
     "'{path}' stays with part of the text in its append-only directory; writing it failed"},
    {"file_standard_output_closed", "standard output is closed"},
    {"file_device", "'{path}' names the device {device}, not a file"},
    {"desk_clicked",
     "mirvex runs in a Command Prompt (see README.txt), or drop a file onto mirvex.exe; the "
     "page mirvex.html beside it converts in the browser and needs none"},
    {"desk_several", "mirvex converts one file a run: drop one file at a time"},
    {"desk_ran", "this ran: {command}"},
    {"desk_ran_untypable_control",
     "this ran mirvex{options} on '{name}', a name that holds a control character, which cannot "
     "be typed"},
    {"desk_ran_untypable_cmd_double_quote",
     "this ran mirvex{options} on '{name}', a name that cannot be typed safely into cmd, where "
     "its \" ends the quotes"},
    {"desk_ran_untypable_cmd_percent",
     "this ran mirvex{options} on '{name}', a name that cannot be typed safely into cmd, which "
     "expands %NAME% even inside quotes"},
    {"desk_ran_untypable_powershell_expands",
     "this ran mirvex{options} on '{name}', a name that cannot be typed safely into PowerShell, "
     "which expands $ and ` even inside quotes"},
    {"desk_ran_untypable_powershell_double_quote",
     "this ran mirvex{options} on '{name}', a name that cannot be typed safely into PowerShell, "
     "which takes a curly quote for \""},
    {"desk_ran_untypable_powershell_empty",
     "this ran mirvex{options} on '{name}', a name that cannot be typed into PowerShell, which "
     "drops an empty argument"},
    {"desk_ran_untypable_code_page",
     "this ran mirvex{options} on '{name}', a name that cannot be printed here, where the ANSI "
     "code page shows a character it lacks as ?"},
    {"desk_in", "in {directory}, {ran}"},
    {"desk_close", "press a key to close this window"},
    {"route_notepad",
     "saved first as UTF-8 (in Notepad: Save as, Encoding UTF-8), then converted with -t"},
};

// The families the page draws its records from, which json() exports, and
// every table.
inline constexpr std::span<const Row> families[] = {notes, failures, fixes};
inline constexpr std::span<const Row> tables[] = {notes, failures, fixes, command_line};

// A placeholder's value.
struct Field {
  std::string_view name;
  std::string value;
};

// The English of the key, or of its singular when count is 1 and it has
// one; nothing for a key of no row.
std::optional<std::string_view> english(std::string_view key,
                                        std::optional<std::size_t> count = std::nullopt);

// The key's English with each placeholder replaced by its field's value; a
// placeholder with no field stays as it is written. Empty for a key of no
// row.
std::string format(std::string_view key, std::initializer_list<Field> fields,
                   std::optional<std::size_t> count = std::nullopt);

// Values as the placeholders show them: 0x0B, U+00E9, and a number
// right-aligned in five places.
std::string hex_byte(std::size_t value);
std::string code_point(char32_t character);
std::string right_aligned(std::size_t value);

// Every row of the families as one JSON object, key to English, in the
// order of the tables: the page's English words of its records.
std::string json();

}  // namespace words
