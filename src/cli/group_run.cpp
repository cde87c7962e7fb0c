#include "group_run.hpp"

#include <cstdio>
#include <span>
#include <vector>

#include "charset.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "group.hpp"
#include "notes.hpp"
#include "shown.hpp"
#include "utf8.hpp"
#include "varfile.hpp"
#include "voice.hpp"

namespace group_run {
namespace {

// A text's PC bytes with the line ends and characters the settings ask
// for, as -ip writes a single variable's.
struct PcText {
  std::vector<std::uint8_t> bytes;
  bool high_bytes = false;  // bytes above 0x7F copied, without -u
};
PcText pc_text(std::vector<std::uint8_t> text, const Settings& settings) {
  PcText out;
  if (settings.lf_line_ends) text.resize(varfile::drop_carriage_returns(text));
  if (!settings.utf8) {
    out.high_bytes = utf8::has_high_bytes(text);
    out.bytes = std::move(text);
    return out;
  }
  out.bytes.resize(text.size() * charset::max_utf8_per_byte);
  out.bytes.resize(charset::to_utf8(text, out.bytes.data()));
  return out;
}

// What is not so of a text's data, each note naming the variable.
notes::Found findings(const group_file::Text& text, const std::string& shown_name) {
  using notes::Topic;
  notes::Found found;
  if (text.size_differs) {
    notes::Note note = notes::named(Topic::variable_sizes, shown_name);
    note.count = text.data_size;
    found.push_back(std::move(note));
  }
  if (text.unterminated) found.push_back(notes::named(Topic::variable_unterminated, shown_name));
  if (text.checksum_differs) found.push_back(notes::named(Topic::variable_checksum, shown_name));
  return found;
}

notes::Note not_a_text(const group_file::Variable& variable, const std::string& shown_name) {
  notes::Note note = notes::named(notes::Topic::not_text_variable, shown_name,
                                  std::string(group_file::type_name(variable.type).value_or("")));
  note.count = variable.type;
  return note;
}

// Writes one text of the group as the file at path, shown as name; false,
// and the result says why, when the run must stop.
struct Written {
  bool kept = false;  // the answer was not y
  Result failure;     // not ok when the run stops
};
Written write_text(const group_file::Variable& variable, const std::string& path,
                   const std::string& shown_name, const std::string& shown_file,
                   const Settings& settings, files::InputFile& input, const Lent& lent,
                   const Voice& voice) {
  Written written;
  const files::OutputTarget target = files::OutputTarget::look_at(path);
  if (target.replaces_file()) {
    if (const auto refusal = target.certain_refusal(input.id()); refusal.failed()) {
      written.failure = output_failed(refusal, path, true);
      return written;
    }
    if (!lent.overwrite_confirmed()) {
      notes::tell_why(error10({FileProblem::Cause::kept, path, 0}), settings.utf8, voice);
      written.kept = true;
      return written;
    }
  }
  const auto note_appeared = [&](const files::Failure& failed) {
    if (failed.step == files::Failure::Step::appeared)
      notes::tell(notes::named(notes::Topic::appeared, shown_file), voice);
  };
  files::Failure failure;
  auto output = files::OutputFile::create(target, input.id(), -1, failure);
  if (!output) {
    note_appeared(failure);
    written.failure = output_failed(failure, path, target.replaces_file());
    return written;
  }
  voice.out("  Files opened\n");
  voice.out("  Moved to start of text\n");
  voice.out("  Dumping text to file\n");
  const group_file::Text text = group_file::text_of(variable);
  const PcText pc = pc_text(text.pc, settings);
  if (!output->write(pc.bytes) || !output->commit()) {
    note_appeared(output->failure());
    written.failure = output_failed(output->failure(), path, target.replaces_file());
    return written;
  }
  notes::Found found = findings(text, shown_name);
  if (pc.high_bytes) found.push_back(notes::counted(notes::Topic::high_bytes));
  notes::tell(found, voice);
  notes::tell_lost(output->lost(), shown_file, voice);
  voice.out("  Done\n");
  return written;
}

}  // namespace

std::optional<Result> to_pc(const Settings& settings, const std::optional<std::string>& directory,
                            files::InputFile& input, const Lent& lent, const Voice& voice) {
  const auto read_failed = [&] {
    return error6({FileProblem::Cause::cannot_read, settings.filename1, input.error()});
  };
  const auto first = input.peek(group_file::least_size);
  if (!first) return read_failed();
  if (!group_file::is_group(*first)) return std::nullopt;
  const auto file = input.read_up_to(group_file::max_file_size + 1, 0);
  if (!file) return read_failed();
  const group_file::Read read = group_file::read(file->data());
  if (!read.group) return error15(read.damage);
  const std::vector<group_file::Variable>& variables = read.group->variables;
  std::vector<group_file::Variable> texts;
  for (const group_file::Variable& variable : variables)
    if (variable.type == varfile::text_type) texts.push_back(variable);
  if (texts.empty()) return error15();
  if (directory && !files::OutputTarget::look_at(*directory).is_directory())
    return error10({FileProblem::Cause::not_a_directory, *directory, 0});

  const group_file::Spelling spelling{settings.utf8,
                                      settings.utf8 ? nullptr : console::local_spelling()};
  // Names spelled as UTF-8 are shown with their C1 controls as '?'.
  const bool shown_utf8 = settings.utf8 || static_cast<bool>(spelling.local);
  const auto shown_name = [&](const group_file::Variable& variable) {
    return shown::safely(group_file::spelled(variable.folder, spelling) + "\\" +
                             group_file::spelled(variable.name, spelling),
                         shown_utf8);
  };
  const std::vector<std::string> names =
      group_file::file_names(texts, spelling, files::names_ignore_case());
  const std::string input_name = shown::safely(
      cmdline::short_name(settings.filename1, settings.utf8, lent.local), settings.utf8);

  GroupDone done;
  std::size_t next_text = 0;
  for (const group_file::Variable& variable : variables) {
    const std::string name = shown_name(variable);
    if (variable.type != varfile::text_type) {
      notes::tell(not_a_text(variable, name), voice);
      ++done.passed_over;
      continue;
    }
    const std::string& file_name = names[next_text++];
    const std::string shown_file = shown::safely(file_name, shown_utf8);
    voice.out("Converting from " + input_name + " (" + name + ") to " + shown_file + "\n");
    const std::string path = directory ? files::path_in(*directory, file_name) : file_name;
    const Written written =
        write_text(variable, path, name, shown_file, settings, input, lent, voice);
    if (!written.failure.ok()) return written.failure;
    ++(written.kept ? done.kept : done.written);
  }
  return Result{done.kept > 0 ? Status::output_error : Status::ok, done};
}

}  // namespace group_run
