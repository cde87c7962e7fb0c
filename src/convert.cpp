/*
 * Converts between PC text and a calculator variable file, in either direction. Each conversion
 * creates its output first and commits it last, so a failure on the way returns with the output
 * uncommitted. Going to the calculator, the text is gathered in memory and encoded in one call;
 * going back, blocks stream through a single decoder that carries its state from one to the next.
 */
#include "convert.hpp"

#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "files.hpp"
#include "varfile.hpp"

namespace {

void progress(const char* line) { std::fputs(line, stdout); }

// Blocks in which a variable file is read and its text written.
constexpr std::size_t block_size = 1024 * 1024;

}  // namespace

Status tocalc(const Settings& settings, files::InputFile& input, files::OutputTarget& target) {
  auto output = files::OutputFile::create(target, input.id());
  if (!output) return error10();
  progress("  Files opened\n");

  // Nothing after the longest text that can be accepted matters.
  std::vector<std::uint8_t> text;
  if (!input.read_up_to(varfile::max_input_needed, text)) return error6();
  const varfile::Header header{settings.target, settings.folname, settings.varname,
                               settings.description, settings.position};
  const varfile::Encoded file = varfile::encode(text, header);
  // This check precedes the length message, the position check follows it: a bad position still
  // prints that line.
  if (file.error == varfile::EncodeError::text_too_long) return error13();
  progress("  Determined length of text\n");
  if (file.error == varfile::EncodeError::position_beyond_text)
    return error12(static_cast<unsigned>(file.text_length));
  progress("  Wrote header\n");
  progress("  Copyed text\n");
  if (!output->write(file.bytes) || !output->commit()) return error10();
  progress("  Done");
  return Status::ok;
}

Status totxt([[maybe_unused]] const Settings& settings, files::InputFile& input,
             files::OutputTarget& target) {
  auto output = files::OutputFile::create(target, input.id());
  if (!output) return error10();
  progress("  Files opened\n");
  progress("  Moved to start of text\n");
  progress("  Dumping text to file\n");

  // Each block is decoded where it was read, then written. The kernel
  // copies into a page-aligned buffer markedly faster.
  struct alignas(4096) Block {
    std::uint8_t bytes[block_size];
  };
  // On the heap, as a megabyte could overflow the stack, and uninitialised, as only the first *got
  // bytes are decoded.
  const auto storage = std::make_unique_for_overwrite<Block>();
  const std::span<std::uint8_t> block(storage->bytes);
  varfile::TextDecoder decoder;
  while (!decoder.finished()) {
    const auto got = input.read(block);
    // An empty result is a read failure; zero bytes mean the input has ended.
    if (!got) return error6();
    if (*got == 0) break;
    if (!output->write(decoder.decode(std::span(block).first(*got)))) return error10();
  }
  // Reached when the decoder has finished or the input ran out.
  if (!output->write(decoder.finish()) || !output->commit()) return error10();
  progress("  Done\n");
  return Status::ok;
}
