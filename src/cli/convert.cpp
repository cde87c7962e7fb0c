#include "convert.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "charset.hpp"
#include "encodings.hpp"
#include "files.hpp"
#include "kernels.hpp"
#include "notes.hpp"
#include "shown.hpp"
#include "unique_for_overwrite.hpp"
#include "utf8.hpp"
#include "varfile.hpp"
#include "varfile_check.hpp"
#include "voice.hpp"

namespace {

using notes::counted;

// Blocks of calculator text turned into UTF-8 at a time.
constexpr std::size_t utf8_block_size = 64 * 1024;

// The bytes a file needs around its text: the header and first mark before
// it, the trailer after it.
constexpr std::size_t text_margin = varfile::text_offset + 1;
static_assert(text_margin >= varfile::trailer_size);

// The number of the first line that ends in LF alone, in a text that
// has one and whose other lines end in CR LF.
std::size_t first_lone_line_feed(std::span<const std::uint8_t> text) {
  const std::uint8_t* const begin = text.data();
  const std::uint8_t* const end = begin + text.size();
  const std::uint8_t* lone = kernels::find(begin, end, varfile::line_feed);
  while (lone != begin && lone != end && lone[-1] == varfile::carriage_return)
    lone = kernels::find(lone + 1, end, varfile::line_feed);
  // Every line before it ends in a CR, alone or before its LF.
  return 1 + static_cast<std::size_t>(std::count(begin, lone, varfile::carriage_return));
}

// Hints for a text that would not come out as its writer meant it; the
// survey of the text tells its line ends and whether it holds high bytes.
notes::Found surprises(std::span<const std::uint8_t> text, const kernels::Survey& survey,
                       const Settings& settings) {
  notes::Found found;
  if (const auto mark = encodings::starting_mark(text);
      !settings.utf8 && mark && mark->encoding != encodings::PcEncoding::utf8) {
    // Its bytes say nothing more that helps: a zero byte ends it at once.
    found.push_back(notes::named(notes::Topic::utf16_without_u,
                                 std::string(encodings::mark_bytes(mark->encoding))));
    return found;
  }
  const bool has_line_feeds = survey.cr_lf + survey.lone_lf > 0;
  const bool has_carriage_returns = survey.cr_lf + survey.lone_cr > 0;
  if (!settings.lf_line_ends && has_line_feeds) {
    if (!has_carriage_returns) {
      found.push_back(counted(notes::Topic::lone_line_feeds));
    } else if (survey.cr_lf > 0 && survey.lone_lf > 0) {
      found.push_back(counted(notes::Topic::mixed_line_ends, 0, first_lone_line_feed(text)));
    }
  }
  // Bytes above 0x7F are what both notes look for.
  if (settings.utf8 || !survey.high_bytes) return found;
  if (utf8::has_beyond_ascii(text)) found.push_back(counted(notes::Topic::utf8_copied));
  if (utf8::has_c1_bytes_outside(text)) found.push_back(counted(notes::Topic::c1_bytes));
  return found;
}

// What -t did, once, with the place of the first character it replaced;
// and apart, the characters it wrote as '?', naming the first.
notes::Found replaced(const charset::Converted& converted) {
  notes::Found found;
  if (converted.replaced != 0)
    found.push_back(counted(notes::Topic::replaced, converted.replaced,
                            converted.first_replaced.line, converted.first_replaced.column));
  if (converted.no_near_form != 0) {
    const charset::Problem& first = converted.first_no_near_form;
    notes::Note note =
        counted(notes::Topic::no_near_form, converted.no_near_form, first.line, first.column);
    note.character = first.character;
    note.name = shown::safely(utf8::encode(first.character).view());
    found.push_back(std::move(note));
  }
  return found;
}

// Many bytes that are not UTF-8 look like a text in a Windows code page.
notes::Found not_utf8(const charset::Problems& problems) {
  if (problems.not_utf8 > charset::Problems::max_listed)
    return {counted(notes::Topic::not_utf8_text)};
  return {};
}

// Whether -w read what may well be UTF-8 (a refused mark says so itself).
notes::Found read_as_windows1252(std::span<const std::uint8_t> pc, const Settings& settings) {
  if (settings.windows1252 && !encodings::starting_mark(pc) &&
      utf8::has_beyond_ascii(
          pc.first(static_cast<std::size_t>(std::find(pc.begin(), pc.end(), 0) - pc.begin()))))
    return {counted(notes::Topic::utf8_read_as_windows1252)};
  return {};
}

// How many bytes of the input follow the first seen ones of the read
// bytes: all of them where the file tells its size or the reading reached
// its end. The rest of a stream read up to the limit is not waited for: one
// byte more tells that there is some.
struct Rest {
  std::size_t bytes = 0;
  bool more = false;  // more than bytes follow
};
Rest rest_after(files::InputFile& input, std::size_t seen, std::size_t read, std::size_t limit) {
  if (input.size() != 0) {
    const std::uint64_t all = std::max<std::uint64_t>(input.size(), read);
    return {static_cast<std::size_t>(std::min<std::uint64_t>(all - seen, SIZE_MAX)), false};
  }
  if (read < limit) return {read - seen, false};
  std::uint8_t probe[1];
  const auto got = input.read(probe);
  return {read - seen, !got || *got != 0};
}

// A text that stops at a zero, at the place given: where, and how many bytes
// after it are not converted, when any are. One that looks like UTF-16
// without its mark, which keeps only its first character, is told that
// instead.
notes::Found stopped_at_zero(std::span<const std::uint8_t> read, const charset::Problem& place,
                             const Rest& rest) {
  if (!encodings::starting_mark(read) && encodings::looks_like_utf16(read))
    return {counted(notes::Topic::utf16_without_mark)};
  if (rest.bytes == 0 && !rest.more) return {};
  return {counted(rest.more ? notes::Topic::zero_byte_more : notes::Topic::zero_byte, rest.bytes,
                  place.line, place.column)};
}

}  // namespace

Result read_failed(const Settings& settings, const files::InputFile& input) {
  if (input.too_long())
    return error6({FileProblem::Cause::longer_than_any_file, settings.filename1});
  return error6({FileProblem::Cause::cannot_read, settings.filename1, input.error()});
}

Result output_failed(const files::Failure& failure, const std::string& path, bool existing) {
  using Step = files::Failure::Step;
  using Cause = FileProblem::Cause;
  FileProblem why{Cause::cannot_write, path, failure.error};
  switch (failure.step) {
    // The note on the file that appeared says why (main prints it).
    case Step::appeared: return error10();
    case Step::is_input: why.kind = Cause::input_itself; break;
    case Step::not_writable:
    case Step::changed:
    case Step::keep: why.kind = Cause::cannot_replace; break;
    case Step::create:
    case Step::replace:
      if (existing) why.kind = Cause::cannot_replace;
      break;
    case Step::spool:
      why.kind = Cause::temporary_copy;
      why.path = files::temporary_copy_directory();
      break;
    case Step::restore: why.kind = Cause::partly_written; break;
    case Step::replaced: why.kind = Cause::replaced; break;
    case Step::left: why.kind = Cause::left; break;
    case Step::stranded:
      why.kind = Cause::stranded;
      why.other = failure.other;
      break;
    case Step::device: why.kind = Cause::device; break;
    case Step::none:
    case Step::examine:
    case Step::directory:
    case Step::dangling_link:
    case Step::write:
    case Step::sync:
    case Step::close: break;
  }
  return error10(std::move(why));
}

std::span<const std::uint8_t> Built::bytes() const { return file.all().first(size); }

Built build_variable(const Settings& settings, files::InputFile& input, const Voice& voice) {
  voice.out("  Files opened\n");
  Built built;
  const auto failed = [&built](Result result) {
    built.result = std::move(result);
    return std::move(built);
  };

  // The text is read (or converted from UTF-8) to where it stands in the
  // file, and the file is built around it. Nothing after the longest text
  // that can be accepted matters.
  files::Buffer file;
  std::span<std::uint8_t> text;
  charset::Converted converted;
  if (!settings.utf8) {
    auto read = input.read_up_to(varfile::max_input_needed, text_margin);
    if (!read) return failed(read_failed(settings, input));
    file = std::move(*read);
    text = file.data();
  } else {
    // One byte more than is needed tells a text that goes on beyond it.
    const auto read = input.read_up_to(varfile::max_utf8_input_needed + 1, 0);
    if (!read) return failed(read_failed(settings, input));
    std::span<const std::uint8_t> pc = read->data();
    // Under -u a UTF-16 text is known by its mark.
    encodings::PcEncoding encoding = encodings::PcEncoding::utf8;
    if (settings.windows1252)
      encoding = encodings::PcEncoding::windows1252;
    else if (const auto mark = encodings::starting_mark(pc))
      encoding = mark->encoding;
    const bool cut = pc.size() > varfile::max_utf8_input_needed;
    if (cut) pc = encodings::whole_characters(pc.first(varfile::max_utf8_input_needed), encoding);
    // Every character takes at least one byte of the text, and its nearest
    // text at most four calculator bytes (a fraction of two bytes of UTF-8,
    // or one of Windows-1252, is three characters).
    const std::size_t most = settings.nearest ? 4 * pc.size() : pc.size();
    file.margin = text_margin;
    file.reserve(text_margin + std::min(most, varfile::max_input_needed) + text_margin);
    converted = charset::from_text(
        pc, encoding, {file.bytes.get() + text_margin, file.capacity - 2 * text_margin},
        settings.nearest ? charset::Lacking::nearest : charset::Lacking::refuse);
    // Whether it converts or not.
    notes::tell(read_as_windows1252(pc, settings), voice);
    if (converted.ended) {
      // Its place counts characters; its rest, bytes of the file.
      if (const auto zero = encodings::first_zero(read->data(), encoding))
        notes::tell(stopped_at_zero(read->data(), converted.end,
                                    rest_after(input, zero->offset + zero->size, read->size,
                                               varfile::max_utf8_input_needed + 1)),
                    voice);
    }
    if (!converted.problems.empty()) {
      converted.problems.at_least = !converted.ended && (cut || converted.filled);
      notes::tell(not_utf8(converted.problems), voice);
      return failed(error14(std::move(converted.problems)));
    }
    // -t drops characters of no width: the bytes read may all go, leaving
    // room, in a text that goes on after them. Longer than any variable's,
    // its length is not worth telling.
    if (cut && !converted.ended && converted.written <= varfile::max_text) return failed(error13());
    file.size = converted.written;
    text = file.data();
  }

  const auto lone_line_feed =
      settings.lf_line_ends ? varfile::LoneLineFeed::ends_line : varfile::LoneLineFeed::blank;
  const varfile::TextPlan plan = varfile::plan_text(text, settings.position, lone_line_feed);
  // Read byte for byte, a text stops at its first zero byte, whose place
  // counts bytes. A UTF-16 mark tells of its own (surprises).
  const auto mark = encodings::starting_mark(text);
  if (!settings.utf8 && plan.pc_size < text.size() &&
      (!mark || mark->encoding == encodings::PcEncoding::utf8))
    notes::tell(stopped_at_zero(
                    text, charset::place_of(text, plan.pc_size, charset::Columns::per_byte),
                    rest_after(input, plan.pc_size + 1, text.size(), varfile::max_input_needed)),
                voice);
  if (plan.error == varfile::EncodeError::text_too_long) return failed(error13());
  voice.out("  Determined length of text\n");
  if (plan.error == varfile::EncodeError::position_beyond_text)
    return failed(error12(static_cast<unsigned>(plan.text_length)));
  notes::tell(surprises(text.first(plan.pc_size), plan.survey, settings), voice);
  notes::tell(replaced(converted), voice);
  // Marks added to lone line ends may need more room than the text had.
  file.reserve(plan.file_size());
  const std::span<std::uint8_t> bytes = file.all().first(plan.file_size());
  const varfile::Header header{settings.target, settings.folname, settings.varname,
                               settings.description, settings.position};
  varfile::build_in_place(bytes, plan, header);
  built.file = std::move(file);
  built.size = bytes.size();
  return built;
}

Result tocalc(const Settings& settings, files::InputFile& input, files::OutputFile& output,
              const Voice& voice) {
  const Built built = build_variable(settings, input, voice);
  if (!built.result.ok()) return built.result;
  // The file goes out in one write; these steps are done by now.
  voice.out("  Wrote header\n");
  voice.out("  Copyed text\n");
  if (!output.write(built.bytes()) || !output.commit())
    return output_failed(output.failure(), settings.filename2, false);
  voice.out("  Done");
  return {};
}

namespace {

// Writes decoded PC text, with the line ends and characters the settings
// ask for; notes whether it held bytes above 0x7F.
class TextWriter {
 public:
  TextWriter(files::OutputFile& output, const Settings& settings)
      : output_(output), settings_(settings) {
    if (settings.utf8)
      utf8_ = storage::make_unique_for_overwrite<std::uint8_t[]>(utf8_block_size *
                                                                 charset::max_utf8_per_byte);
  }

  bool write(std::span<std::uint8_t> text) {
    if (settings_.lf_line_ends) text = text.first(varfile::drop_carriage_returns(text));
    if (!settings_.utf8) {
      // The note looks at as much text as a variable can hold: a larger file
      // is no calculator's, and scanning all of it would cost a pass.
      const std::size_t looked_at = std::min(text.size(), varfile::max_text - examined_);
      high_bytes_ = high_bytes_ || utf8::has_high_bytes(text.first(looked_at));
      examined_ += looked_at;
      return output_.write(text);
    }
    for (std::size_t at = 0; at < text.size(); at += utf8_block_size) {
      const auto part = text.subspan(at, std::min(utf8_block_size, text.size() - at));
      const std::size_t size = charset::to_utf8(part, utf8_.get());
      if (!output_.write(std::span(utf8_.get(), size))) return false;
    }
    return true;
  }

  [[nodiscard]] bool held_high_bytes() const { return high_bytes_; }

 private:
  files::OutputFile& output_;
  const Settings& settings_;
  std::unique_ptr<std::uint8_t[]> utf8_;
  bool high_bytes_ = false;
  std::size_t examined_ = 0;  // bytes of text looked at for the note, up to max_text
};

// Tells what is not so of a file read as a text variable; the text it gave
// was written all the same.
notes::Found findings(const varfile::Findings& found) {
  using notes::Topic;
  const auto length = static_cast<std::size_t>(found.length);
  if (found.too_short) return {counted(Topic::too_short, length)};
  notes::Found told;
  if (found.no_signature) told.push_back(counted(Topic::no_signature));
  if (found.variables) told.push_back(counted(Topic::variables, *found.variables));
  if (found.type) told.push_back(counted(Topic::type, *found.type));
  if (found.sizes) told.push_back(counted(Topic::sizes, length));
  if (found.unterminated) told.push_back(counted(Topic::unterminated));
  if (found.checksum) told.push_back(counted(Topic::checksum));
  return told;
}

}  // namespace

Result totxt(const Settings& settings, files::InputFile& input, files::OutputFile& output,
             const Voice& voice) {
  voice.out("  Files opened\n");
  voice.out("  Moved to start of text\n");
  voice.out("  Dumping text to file\n");

  // Each block is decoded where it was read, then written; the text after
  // the skipped header starts on a page boundary.
  files::BlockReader blocks(input, varfile::TextDecoder::skipped_size);
  varfile::TextDecoder decoder;
  varfile::FileCheck check;
  TextWriter writer(output, settings);
  bool at_end = false;
  while (!decoder.finished()) {
    const auto block = blocks.next();
    if (!block) return read_failed(settings, input);
    if (block->empty()) {
      at_end = true;
      break;
    }
    check.feed(*block);  // before the decoder changes it
    if (!writer.write(decoder.decode(*block)))
      return output_failed(output.failure(), settings.filename2, false);
  }
  std::uint8_t last[1];
  const auto rest = decoder.finish();
  std::copy(rest.begin(), rest.end(), last);
  if (!writer.write(std::span(last, rest.size())) || !output.commit())
    return output_failed(output.failure(), settings.filename2, false);
  // The checks need the rest of a file that may be a variable's: its length
  // and checksum. A read that fails leaves them untold.
  while (!at_end && check.wants_more()) {
    const auto block = blocks.next();
    if (!block) break;
    at_end = block->empty();
    check.feed(*block);
  }
  notes::Found found = findings(check.finish(decoder.finished(), at_end));
  if (writer.held_high_bytes()) found.push_back(counted(notes::Topic::high_bytes));
  notes::tell(found, voice);
  voice.out("  Done\n");
  return {};
}
