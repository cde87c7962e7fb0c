// The page's entry points into the WebAssembly module. A run is the command
// line's own main, given the arguments, the files of its directory and its
// keys; the page reads the directory back when it ends. The other entries
// answer what the page decides before a run, from the program's own rules.
// Every buffer handed over is copied; nothing here is kept between runs,
// since the page makes a fresh instance for each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "advice.hpp"
#include "advisor.hpp"
#include "charset.hpp"
#include "cmdline.hpp"
#include "console.hpp"
#include "editor.hpp"
#include "encodings.hpp"
#include "group.hpp"
#include "machine_wasm.hpp"
#include "names.hpp"
#include "notes.hpp"
#include "preview.hpp"
#include "shell.hpp"
#include "shown.hpp"
#include "status.hpp"
#include "varfile.hpp"
#include "words.hpp"

// The command line's main, compiled under this name for the page.
int mirvex_command_line(int argc, char** argv);

namespace {

std::vector<std::string>& arguments() {
  static std::vector<std::string> args{"mirvex"};
  return args;
}

std::span<const std::uint8_t> bytes_at(const std::uint8_t* data, std::size_t size) {
  return {data, size};
}

// What an entry hands back beside its number: the page reads it from here.
std::string& answer() {
  static std::string text;
  return text;
}

// The entry of the directory that the page reads back, by its index.
std::pair<const std::string, std::shared_ptr<machine::File>>* entry(std::size_t index) {
  auto& directory = machine::instance().directory;
  if (index >= directory.size()) return nullptr;
  return &*std::next(directory.begin(), static_cast<std::ptrdiff_t>(index));
}

// The outcome of a run as JSON, for the page: the records that the
// messages and notes are printed from, never their text.
class Json {
 public:
  Json& raw(std::string_view text) {
    out_ += text;
    return *this;
  }
  // Out of line: called from many places, it would be copied into each.
  [[gnu::noinline]] Json& string(std::string_view text) {
    out_ += '"';
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (byte < 0x20 || byte == 0x7F) {
        out_ += "\\u00";
        out_ += "0123456789abcdef"[byte >> 4];
        out_ += "0123456789abcdef"[byte & 15];
      } else {
        out_ += c;  // UTF-8 passes; other bytes are decoded as the page decodes output
      }
    }
    out_ += '"';
    return *this;
  }
  [[gnu::noinline]] Json& number(std::size_t value) { return raw(std::to_string(value)); }
  [[gnu::noinline]] Json& boolean(bool value) { return raw(value ? "true" : "false"); }
  [[gnu::noinline]] Json& key(std::string_view name) {
    if (!out_.empty() && out_.back() != '{' && out_.back() != '[') out_ += ',';
    return string(name).raw(":");
  }
  [[gnu::noinline]] Json& item() {
    if (!out_.empty() && out_.back() != '[') out_ += ',';
    return *this;
  }
  // A string, or null where there is none.
  [[gnu::noinline]] Json& maybe(std::optional<std::string_view> text) {
    return text ? string(*text) : raw("null");
  }
  std::string& text() { return out_; }

 private:
  std::string out_;
};

void failure_fields(Json& json, const Result& result) {
  std::visit(
      [&json](const auto& detail) {
        using Detail = std::decay_t<decltype(detail)>;
        if constexpr (std::is_same_v<Detail, OptionProblem>) {
          json.key("argument").string(detail.argument);
          json.key("option").raw("{").key("kind").string(name_of(detail.kind));
          json.key("at").number(detail.at).key("with");
          if (detail.with)
            json.number(*detail.with);
          else
            json.raw("null");
          json.key("asksHelp").raw(detail.asks_help ? "true" : "false").raw("}");
        } else if constexpr (std::is_same_v<Detail, unsigned>) {
          json.key("length").number(detail);
        } else if constexpr (std::is_same_v<Detail, charset::Problems>) {
          json.key("count").number(detail.count);
          json.key("atLeast").raw(detail.at_least ? "true" : "false").key("problems").raw("[");
          for (const charset::Problem& problem : detail.listed) {
            json.item().raw("{").key("kind").string(charset::name_of(problem.kind));
            json.key("line").number(problem.line).key("column").number(problem.column);
            json.key("character").number(problem.character).key("byte").number(problem.byte);
            json.key("mark").string(problem.mark == encodings::PcEncoding::utf8 ? "UTF-8"
                                                                                : "UTF-16");
            json.key("markBytes").string(encodings::mark_bytes(problem.mark)).raw("}");
          }
          json.raw("]");
        } else if constexpr (std::is_same_v<Detail, FileProblem>) {
          json.key("file").raw("{").key("kind").string(name_of(detail.kind));
          json.key("path")
              .string(detail.path)
              .key("error")
              .number(static_cast<std::size_t>(detail.error));
          json.key("reason").string(detail.error != 0 ? std::strerror(detail.error) : "").raw("}");
        } else if constexpr (std::is_same_v<Detail, NameProblem>) {
          json.key("name").raw("{").key("kind").string(name_of(detail.kind));
          json.key("name")
              .string(detail.name)
              .key("derived")
              .raw(detail.derived ? "true" : "false");
          json.raw("}");
        } else if constexpr (std::is_same_v<Detail, group_file::Damage>) {
          json.key("damage").raw("{").key("kind").string(group_file::name_of(detail.kind));
          json.key("entry").number(detail.entry).key("other").number(detail.other).raw("}");
        }
      },
      result.detail);
}

std::string_view fix_kind_name(advisor::Kind kind) {
  using advisor::Kind;
  switch (kind) {
    case Kind::help: return "help";
    case Kind::direction: return "direction";
    case Kind::without: return "without";
    case Kind::utf8: return "utf8";
    case Kind::windows1252: return "windows1252";
    case Kind::line_ends: return "line_ends";
    case Kind::nearest: return "nearest";
    case Kind::variable_name: return "variable_name";
    case Kind::folder_name: return "folder_name";
    case Kind::fits: return "fits";
  }
  return "";
}

std::string_view group_name(cmdline::Group group) {
  switch (group) {
    case cmdline::Group::none: return "";
    case cmdline::Group::input: return "input";
    case cmdline::Group::model: return "model";
    case cmdline::Group::encoding: return "encoding";
  }
  return "";
}

std::string_view encoding_name(encodings::PcEncoding encoding) {
  switch (encoding) {
    case encodings::PcEncoding::utf8: return "utf8";
    case encodings::PcEncoding::utf16le: return "utf16le";
    case encodings::PcEncoding::utf16be: return "utf16be";
    case encodings::PcEncoding::windows1252: return "windows1252";
  }
  return "";
}

std::string_view action_name(advisor::Edit::Action action) {
  switch (action) {
    case advisor::Edit::Action::add: return "add";
    case advisor::Edit::Action::remove: return "remove";
    case advisor::Edit::Action::replace: return "replace";
  }
  return "";
}

// A fix the advisor tried: its edits of the command line and the arguments
// they make, its command for the shell the page names (null where it cannot
// be typed safely), what it changes, and the note it answers.
void fix_fields(Json& json, const advisor::Fix& fix, shell::Shell shell) {
  json.raw("{").key("kind").string(fix_kind_name(fix.kind)).key("edits").raw("[");
  for (const advisor::Edit& edit : fix.edits) {
    json.item().raw("{").key("action").string(action_name(edit.action));
    json.key("option").string(edit.option).key("value").string(edit.value);
    json.key("was").string(edit.was).raw("}");
  }
  json.raw("]").key("args").raw("[");
  for (const std::string& arg : fix.args) json.item().string(arg);
  const shell::Typed command = shell::command(fix.args, shell);
  json.raw("]").key("command").maybe(
      command.typable() ? std::optional<std::string_view>(command.text) : std::nullopt);
  const advisor::Change& change = fix.change;
  json.key("changes").raw("{").key("readAs");
  json.maybe(change.read_as ? std::optional(encoding_name(*change.read_as)) : std::nullopt);
  json.key("linesKept").boolean(change.lines_kept);
  json.key("replaced").number(change.replaced).key("replacements").raw("[");
  for (const charset::Replacement& one : change.replacements)
    json.item()
        .raw("{")
        .key("character")
        .string(one.character)
        .key("nearest")
        .string(one.nearest)
        .raw("}");
  json.raw("]").key("name").string(change.name).key("spec").string(change.spec);
  json.key("renamesInput").boolean(change.renames_input).key("direction");
  json.maybe(change.direction ? std::optional<std::string_view>(
                                    *change.direction == Direction::to_pc ? "to_pc" : "to_calc")
                              : std::nullopt);
  json.key("without").raw("[");
  for (const std::string& option : change.without) json.item().string(option);
  json.raw("]}").key("answers").raw("[");
  for (const notes::Topic topic : fix.answers) json.item().string(notes::name_of(topic));
  json.raw("]}");
}

// The options of the command line, from its table, as JSON.
std::string options() {
  Json json;
  json.raw("[");
  for (const cmdline::Option& option : cmdline::options) {
    json.item().raw("{").key("letters").string(option.letters);
    json.key("value").string(option.value).key("group").string(group_name(option.group));
    json.key("toCalc").raw(option.directions.to_calc ? "true" : "false");
    json.key("toPc").raw(option.directions.to_pc ? "true" : "false");
    json.key("text").raw(option.text ? "true" : "false");
    json.key("help").string(option.help).raw("}");
  }
  json.raw("]");
  return std::move(json.text());
}

// The command line handed over with mirvex_argument, read as a run reads
// it: where the directory holds no files yet, every file named opens.
cmdline::Parsed parsed_arguments() {
  const std::vector<std::string>& given = arguments();
  const std::vector<std::string_view> args(given.begin() + 1, given.end());
  return cmdline::parse(args, [](const std::string& path) {
    const auto& directory = machine::instance().directory;
    const machine::Place place = machine::resolve(path);
    return directory.empty() ||
           (place.kind == machine::Place::Leads::name && directory.contains(place.name));
  });
}

// A name of the calculator's bytes as the calculator shows it, in UTF-8.
std::string calculator_shown(std::string_view name) {
  std::string out;
  for (const char byte : name) out += charset::utf8_of(static_cast<std::uint8_t>(byte));
  return out;
}

// The variables a conversion to the calculator wrote, from each file: the
// one of -ic, or every one of a group. Two of the same form are one
// variable on the calculator, where the one sent later replaces the other.
void variables_written(Json& json) {
  const cmdline::Parsed parsed = parsed_arguments();
  const Settings& settings = parsed.settings;
  std::vector<cmdline::GroupMember> members = parsed.group;
  if (members.empty()) members.push_back({settings.filename1, settings.varname});
  json.key("variables").raw("[");
  for (const cmdline::GroupMember& member : members) {
    json.item().raw("{").key("file").string(member.file);
    json.key("folder").string(calculator_shown(settings.folname));
    json.key("name").string(calculator_shown(member.varname));
    json.key("form")
        .string(calculator_shown(group_file::compared_form(settings.folname) + "\\" +
                                 group_file::compared_form(member.varname)))
        .raw("}");
  }
  json.raw("]");
}

std::string_view hazard_name(shell::Hazard hazard) {
  switch (hazard) {
    case shell::Hazard::control: return "untypable_control";
    case shell::Hazard::cmd_double_quote: return "untypable_cmd_double_quote";
    case shell::Hazard::cmd_percent: return "untypable_cmd_percent";
    case shell::Hazard::powershell_expands: return "untypable_powershell_expands";
    case shell::Hazard::powershell_double_quote: return "untypable_powershell_double_quote";
    case shell::Hazard::powershell_empty: return "untypable_powershell_empty";
    case shell::Hazard::code_page: return "untypable_code_page";
  }
  return "";
}

// A command line as typed at a POSIX shell, the keys piped in by printf:
// {"text"}, or where it cannot be typed {"untypable": the note's kind,
// "name": the argument, shown safely}.
std::string typed_command(std::string_view keys) {
  const std::vector<std::string> args(arguments().begin() + 1, arguments().end());
  shell::Typed typed = shell::command(args, shell::Shell::posix);
  std::string refused = typed.typable() ? "" : args[typed.untypable->argument];
  if (typed.typable() && !keys.empty()) {
    shell::Typed piped = shell::quoted(keys, shell::Shell::posix);
    if (piped.typable()) {
      typed.text = "printf '%s\\n' " + piped.text + " | " + typed.text;
    } else {
      typed = std::move(piped);
      refused = keys;
    }
  }
  Json json;
  json.raw("{");
  if (typed.typable())
    json.key("text").string(typed.text);
  else
    json.key("untypable")
        .string(hazard_name(typed.untypable->hazard))
        .key("name")
        .string(shown::safely(refused));
  json.raw("}");
  return std::move(json.text());
}

// What the page shows of a text, as JSON.
std::string shown_text(const preview::Shown& shown, std::size_t total) {
  Json json;
  json.raw("{").key("firstLine").number(shown.first_line).key("from").number(shown.from);
  json.key("shown").number(shown.shown).key("total").number(total).key("parts").raw("[");
  for (const preview::Part& part : shown.parts) {
    json.item().raw("{").key("text").string(part.text);
    if (part.marked)
      json.key("line").number(part.marked->line).key("column").number(part.marked->column);
    json.raw("}");
  }
  json.raw("]}");
  return std::move(json.text());
}

std::string outcome() {
  const machine::Machine& machine = machine::instance();
  Json json;
  json.raw("{").key("status").number(static_cast<std::size_t>(machine.result.status));
  json.key("failure");
  if (machine.result.ok()) {
    json.raw("null");
  } else {
    json.raw("{").key("kind").string(name_of(machine.result.status));
    failure_fields(json, machine.result);
    json.raw("}");
  }
  json.key("notes").raw("[");
  for (const notes::Note& note : machine.notes) {
    json.item().raw("{").key("kind").string(notes::name_of(note.kind));
    json.key("count").number(note.count).key("line").number(note.line);
    json.key("column").number(note.column).key("name").string(note.name);
    json.key("suggestion").string(note.suggestion).key("character").number(note.character);
    json.key("route").string(console::windows_route_key());
    json.key("command").string(note.command).raw("}");
  }
  json.raw("]").key("fixes").raw("[");
  for (const advisor::Fix& fix : machine.advice.fixes) fix_fields(json.item(), fix, machine.shell);
  json.raw("]").key("text").boolean(machine.advice.text);
  // What -ip of a group did, kept files and all: it has no one output.
  const auto* done = std::get_if<GroupDone>(&machine.result.detail);
  if (done != nullptr) {
    json.key("group").raw("{").key("written").number(done->written);
    json.key("kept").number(done->kept).key("passedOver").number(done->passed_over);
    json.key("texts").raw("[");
    for (const GroupText& text : done->texts) {
      json.item().raw("{").key("variable").string(text.variable).key("file").string(text.file);
      json.key("kept").boolean(text.kept).raw("}");
    }
    json.raw("]}");
  }
  json.key("output");
  const bool one_output = machine.result.ok() && !machine.output.empty() && done == nullptr;
  if (one_output)
    json.string(machine.output);
  else
    json.raw("null");
  if (one_output && parsed_arguments().settings.direction == Direction::to_calc)
    variables_written(json);
  json.raw("}");
  return std::move(json.text());
}

}  // namespace

extern "C" {

// Memory for the bytes the page hands over.
__attribute__((export_name("mirvex_alloc"))) void* mirvex_alloc(std::size_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

__attribute__((export_name("mirvex_free"))) void mirvex_free(void* pointer) { std::free(pointer); }

// The next argument of the command line.
__attribute__((export_name("mirvex_argument"))) void mirvex_argument(const char* text,
                                                                     std::size_t size) {
  arguments().emplace_back(text, size);
}

// A file of the directory the run sees as its current directory.
__attribute__((export_name("mirvex_file"))) void mirvex_file(const char* name,
                                                             std::size_t name_size,
                                                             const std::uint8_t* data,
                                                             std::size_t size) {
  machine::Machine& machine = machine::instance();
  auto file = machine.new_file();
  file->bytes.assign(data, data + size);
  machine.directory.insert_or_assign(std::string(name, name_size), std::move(file));
}

// The shell the commands of the fixes are quoted for: 1 for cmd on
// Windows, 0 for a POSIX shell.
__attribute__((export_name("mirvex_shell"))) void mirvex_shell(int cmd) {
  machine::instance().shell = cmd != 0 ? shell::Shell::cmd : shell::Shell::posix;
}

// The bytes the run reads as keys, as from a pipe on standard input.
__attribute__((export_name("mirvex_keys"))) void mirvex_keys(const std::uint8_t* data,
                                                             std::size_t size) {
  machine::instance().keys.assign(data, data + size);
}

// Runs the command line and returns its exit status; everything written on
// standard output and standard error has reached the page by then.
__attribute__((export_name("mirvex_run"))) int mirvex_run() {
  std::vector<char*> argv;
  for (std::string& argument : arguments()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status = mirvex_command_line(static_cast<int>(argv.size() - 1), argv.data());
  std::fflush(nullptr);
  return status;
}

// The directory after the run: the number of files, then each one's name
// and bytes by index.
__attribute__((export_name("mirvex_files"))) std::size_t mirvex_files() {
  return machine::instance().directory.size();
}
__attribute__((export_name("mirvex_file_name"))) const char* mirvex_file_name(std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->first.data() : nullptr;
}
__attribute__((export_name("mirvex_file_name_size"))) std::size_t mirvex_file_name_size(
    std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->first.size() : 0;
}
__attribute__((export_name("mirvex_file_data"))) const std::uint8_t* mirvex_file_data(
    std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->second->bytes.data() : nullptr;
}
__attribute__((export_name("mirvex_file_size"))) std::size_t mirvex_file_size(std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->second->bytes.size() : 0;
}

// 1 when the file is a calculator variable, which converts to the PC; 0
// for a PC text.
__attribute__((export_name("mirvex_kind"))) int mirvex_kind(const std::uint8_t* data,
                                                            std::size_t size) {
  return advice::kind_of(bytes_at(data, size)) == advice::Content::variable ? 1 : 0;
}

// The -u (1), -l (2) and -w (4) that a run's notes would suggest for a PC
// text, 8 for a file that does not look like a text, from bit 4 on what its
// bytes show it to be (0 ASCII, 1 UTF-8, 2 UTF-16, 3 Windows-1252), and 64
// for UTF-8 with stray bytes.
__attribute__((export_name("mirvex_text_options"))) int mirvex_text_options(
    const std::uint8_t* data, std::size_t size) {
  const advice::TextOptions options = advice::text_options(bytes_at(data, size));
  return (options.utf8 ? 1 : 0) | (options.lf_line_ends ? 2 : 0) | (options.windows1252 ? 4 : 0) |
         (options.text ? 0 : 8) | static_cast<int>(options.encoding) << 4 |
         (options.stray_bytes ? 64 : 0);
}

// Whether the names handed over with mirvex_argument (typed as UTF-8) call
// for -u beside a text that its bytes show to be text_looks (as bits 4 and 5
// of mirvex_text_options give it): 1 or 0. The names are forgotten after.
__attribute__((export_name("mirvex_names_call_for_utf8"))) int mirvex_names_call_for_utf8(
    int text_looks) {
  const std::span<const std::string> names(arguments().begin() + 1, arguments().end());
  const bool called =
      advice::names_call_for_utf8(static_cast<advice::TextLooks>(text_looks & 3), names);
  arguments().resize(1);
  return called ? 1 : 0;
}

// The 40 characters that -d stores for the keys, as UTF-8 (read with
// mirvex_answer): under -u (utf8 1) the keys are UTF-8 characters, else
// single bytes.
__attribute__((export_name("mirvex_description"))) std::size_t mirvex_description(
    const std::uint8_t* keys, std::size_t size, int utf8) {
  answer() = calculator_shown(editor::stored_description(bytes_at(keys, size), utf8 != 0));
  return answer().size();
}
// The 40 characters that -d stores for the keys under the command line
// handed over with mirvex_argument, read as the run reads it (under -u and
// -w the keys are UTF-8), as UTF-8 (read with mirvex_answer). The command
// line is forgotten after.
__attribute__((export_name("mirvex_stored_description"))) std::size_t mirvex_stored_description(
    const std::uint8_t* keys, std::size_t size) {
  const bool utf8 = parsed_arguments().settings.utf8;
  arguments().resize(1);
  return mirvex_description(keys, size, utf8 ? 1 : 0);
}

// The extension of a group file for the model of the command line handed
// over with mirvex_argument (read with mirvex_answer). The command line is
// forgotten after.
__attribute__((export_name("mirvex_group_extension"))) std::size_t mirvex_group_extension() {
  answer() = group_file::group_extension(parsed_arguments().settings.target);
  arguments().resize(1);
  return answer().size();
}

// The command line handed over with mirvex_argument as typed at a POSIX
// shell, with the keys -d reads piped in (none when size is 0), as the
// shell must be given it to run exactly that, quoted by the program's
// rules (read with mirvex_answer): JSON {text}, or {untypable, name} where
// no quoting lets the line be typed. The command line is forgotten after.
__attribute__((export_name("mirvex_typed_command"))) std::size_t mirvex_typed_command(
    const char* keys, std::size_t size) {
  answer() = typed_command(std::string_view(keys, size));
  arguments().resize(1);
  return answer().size();
}

// What the page shows of a text as the run of the command line handed
// over with mirvex_argument reads it (read with mirvex_answer), from two
// lines before the first of the places given (count pairs of line and
// column, none for the text's start): JSON {firstLine, from, shown, total,
// parts: [{text, and line and column for a place marked}]}. The command
// line is forgotten after.
__attribute__((export_name("mirvex_preview"))) std::size_t mirvex_preview(
    const std::uint8_t* data, std::size_t size, const std::uint32_t* places, std::size_t count) {
  const Settings settings = parsed_arguments().settings;
  arguments().resize(1);
  std::vector<preview::Place> wanted;
  for (std::size_t i = 0; i < count; ++i) wanted.push_back({places[2 * i], places[2 * i + 1]});
  const auto text = bytes_at(data, size);
  const auto encoding = preview::read_as(text, settings.utf8, settings.windows1252);
  answer() = shown_text(preview::around(text, encoding, wanted), size);
  return answer().size();
}

// The file a file spec names, as the program takes the variable's and the
// output's names from it (read with mirvex_answer).
__attribute__((export_name("mirvex_file_name_of"))) std::size_t mirvex_file_name_of(
    const char* spec, std::size_t size) {
  answer() = names::base_name(std::string_view(spec, size));
  return answer().size();
}

// The calculator characters of a UTF-8 text with LF line ends (-u -l, and
// -t with nearest 1), as a conversion counts them against the limit; a
// number above the limit only says that the text exceeds it.
__attribute__((export_name("mirvex_text_length"))) std::size_t mirvex_text_length(
    const std::uint8_t* data, std::size_t size, int nearest) {
  std::vector<std::uint8_t> text(varfile::max_input_needed);
  const charset::Converted converted =
      charset::from_utf8(bytes_at(data, size), text,
                         nearest != 0 ? charset::Lacking::nearest : charset::Lacking::refuse);
  const auto plan = varfile::plan_text(std::span(text).first(converted.written), 1,
                                       varfile::LoneLineFeed::ends_line);
  return plan.error == varfile::EncodeError::text_too_long ? varfile::max_text + 1
                                                           : plan.text_length;
}

// The most calculator characters a text may hold.
__attribute__((export_name("mirvex_most_text"))) std::size_t mirvex_most_text() {
  return varfile::max_text;
}

// A name the calculator takes, made by the program's rule from a name it
// refused or may refuse (read with mirvex_answer): under -u (utf8 1) a
// UTF-8 name, whose letters of the calculator's set are kept, else bytes.
__attribute__((export_name("mirvex_name_the_calculator_takes"))) std::size_t
mirvex_name_the_calculator_takes(const char* name, std::size_t size, int utf8) {
  answer() = names::name_the_calculator_takes(std::string_view(name, size), utf8 != 0);
  return answer().size();
}

// The options of the command line (read with mirvex_answer), as JSON:
// [{letters, value (its name in the help, "" for none), group ("", "input",
// "model" or "encoding": one of a group at most), toCalc, toPc (the
// directions it is for), text (it says how the text is read), help}].
__attribute__((export_name("mirvex_options"))) std::size_t mirvex_options() {
  answer() = options();
  return answer().size();
}

// The outcome of the run that ended, as JSON (read with mirvex_answer):
// {status, failure: null or {kind, its fields; for a text's problems,
// count, atLeast (the count stopped at the input's bound: there may be
// more) and problems}, notes: [{kind, fields, route: the key of the row
// that words a {route}, command}], fixes: [{kind, args, command, changes,
// answers}], text: whether the input looks like a text, group: {written,
// kept, passedOver} after -ip of a group, output: the name the output was
// put in place under, or null}.
__attribute__((export_name("mirvex_outcome"))) std::size_t mirvex_outcome() {
  answer() = outcome();
  return answer().size();
}

// The English words of every record, as JSON (read with mirvex_answer): one
// object, each key of a row of words.hpp to its English template, in which
// a placeholder is a field's name in braces ({count}) and a key ending in
// _one is the singular of the key without it. The page's English catalogue
// is made from it.
__attribute__((export_name("mirvex_words"))) std::size_t mirvex_words() {
  answer() = words::json();
  return answer().size();
}

__attribute__((export_name("mirvex_answer"))) const char* mirvex_answer() {
  return answer().data();
}

}  // extern "C"
