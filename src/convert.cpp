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

Status tocalc(const Settings& settings) {
  auto input = files::InputFile::open(settings.filename1);
  if (!input) return error6();
  auto output = files::OutputFile::create(settings.filename2, input->id());
  if (!output) return error10();
  progress("  Files opened\n");

  // Nothing after the longest text that can be accepted matters.
  std::vector<std::uint8_t> text;
  if (!input->read_up_to(varfile::max_input_needed, text)) return error6();
  const varfile::Header header{settings.target, settings.folname, settings.varname,
                               settings.description, settings.position};
  const varfile::Encoded file = varfile::encode(text, header);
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

Status totxt(const Settings& settings) {
  auto input = files::InputFile::open(settings.filename1);
  if (!input) return error6();
  auto output = files::OutputFile::create(settings.filename2, input->id());
  if (!output) return error10();
  progress("  Files opened\n");
  progress("  Moved to start of text\n");
  progress("  Dumping text to file\n");

  // Each block is decoded where it was read, then written. The kernel
  // copies to and from page boundaries markedly faster: the first block is
  // read so that the text after the skipped header starts on one, and every
  // later block too, so each is written from a page boundary of the buffer
  // to one of the output.
  constexpr std::size_t page = 4096;
  struct alignas(page) Block {
    std::uint8_t bytes[page + block_size];
  };
  const auto storage = std::make_unique_for_overwrite<Block>();
  const auto block = std::span(storage->bytes).subspan(page);
  auto into = std::span(storage->bytes).subspan(page - varfile::TextDecoder::skipped_size);
  varfile::TextDecoder decoder;
  while (!decoder.finished()) {
    const auto got = input->read(into);
    if (!got) return error6();
    if (*got == 0) break;
    if (!output->write(decoder.decode(into.first(*got)))) return error10();
    into = block;
  }
  if (!output->write(decoder.finish()) || !output->commit()) return error10();
  progress("  Done\n");
  return Status::ok;
}
