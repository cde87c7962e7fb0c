#include "convert.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "advise.hpp"
#include "conversion.hpp"
#include "files.hpp"
#include "notes.hpp"
#include "voice.hpp"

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

namespace {

// How many bytes of the input follow the zero that stopped its text, after
// the first `after` of the bytes read: all of them where the file tells its
// size or the reading reached its end. The rest of a stream read up to the
// bound of the settings is not waited for: a byte more, read or to read,
// tells that there is some.
void rest_after_zero(conversion::ToCalc& decided, files::InputFile& input, std::size_t read,
                     std::size_t bound) {
  if (!decided.zero) return;
  const std::size_t after = decided.zero->after;
  if (input.size() != 0) {
    const std::uint64_t all = std::max<std::uint64_t>(input.size(), read);
    conversion::rest_after_zero(
        decided, static_cast<std::size_t>(std::min<std::uint64_t>(all - after, SIZE_MAX)), false);
    return;
  }
  bool more = read > bound;
  if (read == bound && bound == conversion::most_input_needed) {
    std::uint8_t probe[1];
    const auto got = input.read(probe);
    more = !got || *got != 0;
  }
  conversion::rest_after_zero(decided, std::min(read, bound) - after, more);
}

}  // namespace

std::span<const std::uint8_t> Built::bytes() const { return file.data(); }

Built build_variable(const Settings& settings, files::InputFile& input, const Voice& voice,
                     Adviser* adviser) {
  voice.out("  Files opened\n");
  Built built;
  // As much as any conversion would read, with room around it for the file
  // to be built where the text lies; the advisor tries the others on it.
  auto read = input.read_up_to(conversion::most_input_needed, conversion::text_margin);
  if (!read) {
    built.result = read_failed(settings, input);
    return built;
  }
  conversion::ToCalc decided = conversion::decide(settings, read->data());
  rest_after_zero(decided, input, read->size, conversion::input_needed(settings));
  if (adviser != nullptr) adviser->decided(decided, read->data());
  notes::tell(decided.while_read, voice);
  if (decided.measured) voice.out("  Determined length of text\n");
  if (!decided.result.ok()) {
    built.result = std::move(decided.result);
    return built;
  }
  notes::tell(decided.notes, voice);
  if (adviser != nullptr) adviser->tell_converted(voice);
  conversion::build(settings, decided, std::move(*read));
  built.file = std::move(decided.file);
  built.size = built.file.size;
  return built;
}

Result tocalc(const Settings& settings, files::InputFile& input, files::OutputFile& output,
              const Voice& voice, Adviser& adviser) {
  const Built built = build_variable(settings, input, voice, &adviser);
  if (!built.result.ok()) return built.result;
  // The file goes out in one write; these steps are done by now.
  voice.out("  Wrote header\n");
  voice.out("  Copyed text\n");
  if (!output.write(built.bytes()) || !output.commit())
    return output_failed(output.failure(), settings.filename2, false);
  voice.out("  Done");
  return {};
}

Result totxt(const Settings& settings, files::InputFile& input, files::OutputFile& output,
             const Voice& voice, Adviser& adviser) {
  voice.out("  Files opened\n");
  voice.out("  Moved to start of text\n");
  voice.out("  Dumping text to file\n");

  // Each block is decoded where it was read, then written; the text after
  // the skipped header starts on a page boundary.
  files::BlockReader blocks(input, conversion::ToPc::header_skipped);
  conversion::ToPc reader(settings);
  const conversion::ToPc::Sink write = [&output](std::span<const std::uint8_t> text) {
    return output.write(text);
  };
  bool at_end = false;
  while (!reader.text_done()) {
    const auto block = blocks.next();
    if (!block) return read_failed(settings, input);
    if (block->empty()) {
      at_end = true;
      break;
    }
    if (!reader.feed(*block, write))
      return output_failed(output.failure(), settings.filename2, false);
  }
  if (!reader.finish(write) || !output.commit())
    return output_failed(output.failure(), settings.filename2, false);
  // The checks need the rest of a file that may be a variable's: its length
  // and checksum. A read that fails leaves them untold.
  while (!at_end && reader.wants_more()) {
    const auto block = blocks.next();
    if (!block) break;
    at_end = block->empty();
    reader.look_at(*block);
  }
  notes::Found found = reader.notes(at_end);
  adviser.converted(found);
  notes::tell(found, voice);
  voice.out("  Done\n");
  return {};
}
