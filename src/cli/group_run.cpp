/*
 * Splits a group file into PC files, one for each text variable in it (to_pc), and builds one
 * group file from several PC files (to_calc). Both finish in put_in_place, which creates the
 * output, says the progress lines, writes the bytes and commits them. The two directions treat
 * trouble differently: to_pc writes file by file and stops at the first failed write, so earlier
 * files stay, while to_calc converts all members in memory first and touches the output only if
 * none failed. In both, a certain refusal is looked for before the overwrite question is asked.
 */
#include "group_run.hpp"

#include <functional>
#include <span>
#include <vector>

#include "charset.hpp"
#include "console.hpp"
#include "convert.hpp"
#include "group.hpp"
#include "names.hpp"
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
  // Stays false when the text was turned into UTF-8, so write_text adds its note on high bytes
  // only for bytes copied unchanged.
  bool high_bytes = false;  // bytes above 0x7F copied, without -u
};
// Takes the text by value, since it shortens it in place and, without UTF-8, hands the same
// storage on as the result.
PcText pc_text(std::vector<std::uint8_t> text, const Settings& settings) {
  PcText out;
  // The call's result is the length left once carriage returns are gone; the resize cuts off what
  // lies beyond it. This comes before the character conversion, which then sees only the bytes
  // that stay.
  if (settings.lf_line_ends) text.resize(varfile::drop_carriage_returns(text));
  if (!settings.utf8) {
    // Looked at before the move on the next line, which takes the bytes out of text.
    out.high_bytes = utf8::has_high_bytes(text);
    out.bytes = std::move(text);
    return out;
  }
  // Room for the worst case, every byte growing to the longest UTF-8 form; the second resize then
  // cuts the buffer to the length to_utf8 reports. An empty text gives an empty result.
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

// A type without a known name gives an empty string, so the type's number goes along in count and
// the note can still tell which type it was.
notes::Note not_a_text(const group_file::Variable& variable, const std::string& shown_name) {
  notes::Note note = notes::named(notes::Topic::not_text_variable, shown_name,
                                  std::string(group_file::type_name(variable.type).value_or("")));
  note.count = variable.type;
  return note;
}

// Writes one text of the group as the file at path, shown as name; false,
// and the result says why, when the run must stop.
// Puts the bytes in place of the output at the target, written safely as
// any output is, once the lines before the writing are said; the result of
// a failure, with the note on a file that appeared there, or ok, with the
// notes on the rights the file it replaced could not keep.
Result put_in_place(const files::OutputTarget& target, const files::FileId& input,
                    std::span<const std::uint8_t> bytes, const std::string& path,
                    const std::string& shown_path, const std::function<void()>& before_writing,
                    const Voice& voice) {
  // A file that appeared during the run gets its own note first; the failure then becomes the
  // result like any other. Whether the target replaces a file is taken from the look before the
  // run, not from the disk now.
  const auto failed = [&](const files::Failure& failure) {
    if (failure.step == files::Failure::Step::appeared)
      notes::tell(notes::named(notes::Topic::appeared, shown_path), voice);
    return output_failed(failure, path, target.replaces_file());
  };
  files::Failure failure;
  auto output = files::OutputFile::create(target, input, -1, failure);
  if (!output) return failed(failure);
  // Said only once the output could be created, so a refused output shows none of these lines; a
  // write or commit that fails afterwards comes after them.
  before_writing();
  // A failed write skips the commit, and the output's destructor then removes its temporary file.
  // What the replaced file lost is known only after the commit, hence the order of the next step.
  if (!output->write(bytes) || !output->commit()) return failed(output->failure());
  notes::tell_lost(output->lost(), shown_path, voice);
  return {};
}

// Writes one text of the group as the file at path, shown as shown_file;
// kept when the answer to the question was not y. The result of a failure
// that ends the run, or ok.
struct Written {
  // When true, failure is left ok: a declined question is no reason to stop, and to_pc goes on to
  // the next text.
  bool kept = false;
  Result failure;
};
Written write_text(const group_file::Variable& variable, const std::string& path,
                   const std::string& shown_name, const std::string& shown_file,
                   const Settings& settings, files::InputFile& input, const Lent& lent,
                   const Voice& voice) {
  Written written;
  const files::OutputTarget target = files::OutputTarget::look_at(path);
  if (target.replaces_file()) {
    // Asked before the question, so that nobody confirms an overwrite that cannot happen. It also
    // catches a text whose file name leads to the group file being read.
    if (const auto refusal = target.certain_refusal(input.id()); refusal.failed()) {
      written.failure = output_failed(refusal, path, true);
      return written;
    }
    if (!lent.overwrite_confirmed()) {
      notes::tell_why(error10({FileProblem::Cause::kept, path, 0}), voice);
      written.kept = true;
      return written;
    }
  }
  // The text is taken out and converted only once the file may be written, so a kept file costs no
  // conversion.
  const group_file::Text text = group_file::text_of(variable);
  const PcText pc = pc_text(text.pc, settings);
  written.failure = put_in_place(
      target, input.id(), pc.bytes, path, shown_file,
      [&voice] {
        voice.out("  Files opened\n");
        voice.out("  Moved to start of text\n");
        voice.out("  Dumping text to file\n");
      },
      voice);
  if (!written.failure.ok()) return written;
  // Notes on the data wait until the file is in place; a failed or kept text gives none of them.
  notes::Found found = findings(text, shown_name);
  if (pc.high_bytes) found.push_back(notes::counted(notes::Topic::high_bytes));
  notes::tell(found, voice);
  voice.out("  Done\n");
  return written;
}

}  // namespace

// Returns nothing when the input is no group. Only peek has been used by then, so the caller can
// still read the same input from its first byte.
std::optional<Result> to_pc(const Settings& settings, const std::optional<std::string>& directory,
                            files::InputFile& input, const Lent& lent, const Voice& voice) {
  const auto first = input.peek(group_file::least_size);
  if (!first) return read_failed(settings, input);
  if (!group_file::is_group(*first)) return std::nullopt;
  // One byte beyond the largest group is asked for, so a file that is too long arrives longer than
  // the limit instead of looking like a complete one of exactly that size.
  const auto file = input.read_up_to(group_file::max_file_size + 1, 0);
  if (!file) return read_failed(settings, input);
  const group_file::Read read = group_file::read(file->data());
  if (!read.group) return error15(read.damage);
  const std::vector<group_file::Variable>& variables = read.group->variables;
  // Collected before anything is written: a group without a text ends here with an error, and the
  // file names below are made for all texts together.
  std::vector<group_file::Variable> texts;
  for (const group_file::Variable& variable : variables)
    if (variable.type == varfile::text_type) texts.push_back(variable);
  if (texts.empty()) return error15();
  // Checked once, ahead of the loop, so a wrong directory is reported before any text is
  // converted.
  if (directory && !files::OutputTarget::look_at(*directory).is_directory())
    return error10({FileProblem::Cause::not_a_directory, *directory, 0});

  const group_file::Spelling spelling{settings.utf8,
                                      settings.utf8 ? nullptr : console::local_spelling()};
  const auto shown_name = [&](const group_file::Variable& variable) {
    return shown::safely(group_file::spelled(variable.folder, spelling) + "\\" +
                         group_file::spelled(variable.name, spelling));
  };
  const std::vector<std::string> names =
      group_file::file_names(texts, spelling, files::names_ignore_case());
  const std::string input_name =
      shown::safely(cmdline::short_name(settings.filename1, settings.utf8, lent.local));

  GroupDone done;
  // Index into names, which runs parallel to texts and not to variables. It moves on only at a
  // text: for text, number, text the loop uses names[0], passes over the number, then uses
  // names[1].
  std::size_t next_text = 0;
  for (const group_file::Variable& variable : variables) {
    const std::string name = shown_name(variable);
    if (variable.type != varfile::text_type) {
      notes::tell(not_a_text(variable, name), voice);
      ++done.passed_over;
      continue;
    }
    const std::string& file_name = names[next_text++];
    const std::string shown_file = shown::safely(file_name);
    voice.out("Converting from " + input_name + " (" + name + ") to " + shown_file + "\n");
    const std::string path = directory ? files::path_in(*directory, file_name) : file_name;
    const Written written =
        write_text(variable, path, name, shown_file, settings, input, lent, voice);
    // Ends the run at once; files already committed for earlier texts remain.
    if (!written.failure.ok()) return written.failure;
    ++(written.kept ? done.kept : done.written);
    done.texts.push_back({name, file_name, written.kept});
  }
  // A single kept file is enough for the output error status, even when all other texts were
  // written; done tells the counts and names either way.
  return Result{done.kept > 0 ? Status::output_error : Status::ok, done};
}

Result to_calc(const Settings& settings, const cmdline::Parsed& parsed,
               files::InputFile& first_input, const files::OutputTarget& target, const Lent& lent,
               const Voice& voice) {
  const group_file::Spelling spelling{settings.utf8,
                                      settings.utf8 ? nullptr : console::local_spelling()};
  const auto shown_file = [&](const std::string& spec) {
    return shown::safely(cmdline::short_name(spec, settings.utf8, lent.local));
  };
  const auto shown_name = [&](const std::string& name) {
    return shown::safely(group_file::spelled(name, spelling));
  };
  // Members are joined with commas, each led by a space: a.txt and b.txt give " 'a.txt' as a,
  // 'b.txt' as b".
  if (parsed.group_renamed) {
    std::string names;
    for (const cmdline::GroupMember& member : parsed.group)
      names += std::string(names.empty() ? "" : ",") + " '" + shown::safely(member.file) + "' as " +
               shown_name(member.varname);
    notes::tell(notes::named(notes::Topic::group_names, names), voice);
  }

  // Each text is converted in turn; the first that fails decides the run,
  // and the others are converted still, to name every file that fails.
  std::optional<Result> failure;
  std::string failed;
  std::vector<files::Buffer> built;
  std::vector<std::size_t> sizes;
  const std::string output = shown_file(settings.filename2);
  for (const cmdline::GroupMember& member : parsed.group) {
    voice.out("Converting from " + shown_file(member.file) + " (" + shown_name(settings.folname) +
              "\\" + shown_name(member.varname) + ") to " + output + "\n");
    // A copy for this member alone: just the file and variable name change, so the folder and the
    // other options are the same for the whole group.
    Settings one = settings;
    one.filename1 = member.file;
    one.varname = member.varname;
    Result result;
    // Lives for one round of the loop, so a member's file is closed before the next one is opened;
    // first_input stays open throughout.
    std::optional<files::InputFile> opened;
    files::InputFile* input = &first_input;
    // Compares addresses, not file names: only the first member uses the input the caller opened,
    // and the same file listed again is opened anew.
    if (&member != &parsed.group.front()) {
      int error = 0;
      if (!names::spec_fits(member.file, settings.utf8, lent.local)) {
        result = error3();
      } else if (auto open = files::InputFile::open(member.file, &error)) {
        opened.emplace(std::move(*open));
      } else {
        result = error6({FileProblem::Cause::cannot_read, member.file, error});
      }
      // Null after a failed open; the conversion is then skipped and result already holds the
      // error.
      input = opened ? &*opened : nullptr;
    }
    if (input != nullptr) {
      // Only the output being this very member counts here. Refusals that concern the target alone
      // are looked at once, after all members are converted.
      if (const auto refusal = target.certain_refusal(input->id());
          refusal.step == files::Failure::Step::is_input) {
        result = output_failed(refusal, settings.filename2, true);
      } else {
        Built text = build_variable(one, *input, voice);
        result = std::move(text.result);
        if (result.ok()) {
          // Both lists grow together and only on success, so sizes[i] belongs to built[i].
          sizes.push_back(text.size);
          built.push_back(std::move(text.file));
        }
      }
    }
    if (result.ok()) continue;
    // Every failing file is named, but only the first failure is kept as the result; later ones do
    // not replace it.
    failed += " '" + shown::safely(member.file) + "'";
    if (!failure) failure = std::move(result);
  }
  if (failure) {
    notes::tell(notes::named(notes::Topic::group_failed, failed), voice);
    return std::move(*failure);
  }

  std::vector<std::span<const std::uint8_t>> files;
  // A buffer may hold more than the finished variable, so each view is cut to its size. The views
  // own nothing: built must stay as it is until the group is written from them.
  for (std::size_t i = 0; i < built.size(); ++i) files.push_back(built[i].all().first(sizes[i]));
  // More variables than a group's table counts.
  const auto group = group_file::write(files, settings.description);
  if (!group) return error13();
  if (target.replaces_file()) {
    if (const auto refusal = target.certain_refusal(first_input.id()); refusal.failed())
      return output_failed(refusal, settings.filename2, true);
    // With a single output, keeping the old file means nothing was done, so here the answer ends
    // the run with an error, unlike in write_text.
    if (!lent.overwrite_confirmed())
      return error10({FileProblem::Cause::kept, settings.filename2, 0});
  }
  const Result written = put_in_place(
      target, first_input.id(), *group, settings.filename2, shown::safely(settings.filename2),
      [&voice] {
        voice.out("  Wrote header\n");
        voice.out("  Copyed text\n");
      },
      voice);
  if (!written.ok()) return written;
  voice.out("  Done");
  return {};
}

}  // namespace group_run
