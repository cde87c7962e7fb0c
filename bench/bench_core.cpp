// Throughput of the pure core on the largest text a variable can hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "charset.hpp"
#include "encodings.hpp"
#include "kernels.hpp"
#include "settings.hpp"
#include "utf8.hpp"
#include "varfile.hpp"

namespace {

// A 65509-byte PC text of short CR LF lines, like typed notes.
std::vector<std::uint8_t> notes_text() {
  const char* words[] = {"the", "motion",    "of", "a", "body", "under", "constant", "force",
                         "is",  "described", "by", "v", "=",    "a*t",   "+",        "v0"};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < varfile::max_text) {
    const int count = 3 + static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) text += std::string(words[random() % 16]) + ' ';
    text += "\r\n";
  }
  text.resize(varfile::max_text);
  return {text.begin(), text.end()};
}

void Encode(benchmark::State& state) {
  const auto text = notes_text();
  const varfile::Header header{targets::TI89, "main", "notes", default_description, 1};
  for (auto _ : state) {
    auto file = varfile::encode(text, header);
    benchmark::DoNotOptimize(file.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Encode);

// What mirvex -ic does: the text read to its place in the file, measured
// and built around in place. The text is put back, untimed, before each run.
void EncodeInPlace(benchmark::State& state) {
  auto text = notes_text();
  if (text.back() == '\r') text.back() = '.';  // a lone CR at the end would gain a mark
  const varfile::Header header{targets::TI89, "main", "notes", default_description, 1};
  std::vector<std::uint8_t> file(text.size() + varfile::overhead);
  std::copy(text.begin(), text.end(), file.begin() + varfile::text_offset + 1);
  const auto placed = std::span(file).subspan(varfile::text_offset + 1, text.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(text.begin(), text.end(), placed.begin());
    state.ResumeTiming();
    const auto plan = varfile::plan_text(placed, header.position);
    varfile::build_in_place(file, plan, header);
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(EncodeInPlace);

void Decode(benchmark::State& state) {
  const auto text = notes_text();
  const auto file =
      varfile::encode(text, {targets::TI89, "main", "notes", default_description, 1}).bytes;
  for (auto _ : state) {
    const auto decoded = varfile::decode(file);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(Decode);

// A 1 MiB block of a large variable file, the block size of mirvex -ip,
// decoded in place. A decoded block decodes to itself with the same work
// (each CR is followed by its LF), so the block is not restored between runs.
void DecodeBlock(benchmark::State& state, kernels::Scan scan) {
  if (!kernels::scan_supported(scan)) {
    state.SkipWithError("this processor cannot run the scan");
    return;
  }
  const auto text = notes_text();
  const auto file =
      varfile::encode(text, {targets::TI89, "main", "notes", default_description, 1}).bytes;
  // The header and first mark, then the calculator text over and over.
  std::vector<std::uint8_t> block(file.begin(), file.begin() + varfile::header_size + 1);
  const auto calculator_text =
      std::span(file).subspan(varfile::header_size + 1).first(file.size() - varfile::overhead);
  while (block.size() < std::size_t{1} << 20)
    block.insert(block.end(), calculator_text.begin(), calculator_text.end());
  block.resize(std::size_t{1} << 20);
  for (auto _ : state) {
    varfile::TextDecoder decoder(kernels::for_scan(scan));
    benchmark::DoNotOptimize(decoder.decode(block).data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
BENCHMARK_CAPTURE(DecodeBlock, portable, kernels::Scan::portable);
BENCHMARK_CAPTURE(DecodeBlock, sse2, kernels::Scan::sse2);
BENCHMARK_CAPTURE(DecodeBlock, avx2, kernels::Scan::avx2);

// The writer's two walks over the 65509-byte text with each scan's
// kernels: the survey of its end, line ends and high bytes, and the LFs
// turned into marks as the bytes are summed. The text is put back,
// untimed, before each round.
void SurveyAndBuild(benchmark::State& state, kernels::Scan scan) {
  if (!kernels::scan_supported(scan)) {
    state.SkipWithError("this processor cannot run the scan");
    return;
  }
  const kernels::Table& kernel = kernels::for_scan(scan);
  auto text = notes_text();
  const auto original = text;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(original.begin(), original.end(), text.begin());
    state.ResumeTiming();
    const kernels::Survey survey = kernel.survey(text);
    benchmark::DoNotOptimize(survey.lone_cr);
    benchmark::DoNotOptimize(kernel.replace_and_sum(std::span(text).first(survey.size),
                                                    varfile::line_feed, varfile::line_mark));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(SurveyAndBuild, portable, kernels::Scan::portable);
BENCHMARK_CAPTURE(SurveyAndBuild, sse2, kernels::Scan::sse2);
BENCHMARK_CAPTURE(SurveyAndBuild, avx2, kernels::Scan::avx2);

// 64 KB of UTF-8 notes in French, German and English, about one character
// in sixteen beyond ASCII, with mathematical signs: what -u converts.
std::string utf8_notes() {
  const char* words[] = {"the",
                         "motion",
                         "of",
                         "a",
                         "body",
                         "la",
                         "vitesse",
                         "d'un",
                         "corps",
                         "soumis",
                         "\xC3\xA0",
                         "une",
                         "force",
                         "d\xC3\xA9"
                         "crite",
                         "die",
                         "K\xC3\xB6rpers",
                         "f\xC3\xBCr",
                         "gleich",
                         "\xCF\x80",
                         "\xE2\x89\xA4",
                         "x\xCC\x85",
                         "\xE2\x88\x9E",
                         "\xC2\xB0"
                         "C"};
  constexpr std::size_t count = sizeof words / sizeof words[0];
  std::mt19937 random(5);
  std::string text;
  while (text.size() < 65000) {
    const int length = 4 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) text += std::string(words[random() % count]) + ' ';
    text += '\n';
  }
  return text;
}

void FromUtf8(benchmark::State& state) {
  const std::string text = utf8_notes();
  const std::span in(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<std::uint8_t> out(text.size());
  for (auto _ : state) benchmark::DoNotOptimize(charset::from_utf8(in, out).written);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(FromUtf8);

// The same notes as Notepad saves "Unicode": UTF-16LE behind its mark.
std::vector<std::uint8_t> utf16_notes() {
  const std::string text = utf8_notes();
  const std::span in(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<std::uint8_t> out = {0xFF, 0xFE};
  const auto put = [&out](char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (std::size_t at = 0; at < in.size();) {
    const utf8::Decoded decoded = utf8::decode_one(in.subspan(at));
    at += decoded.length;
    if (decoded.character < 0x10000) {
      put(decoded.character);
    } else {
      put(0xD800 + ((decoded.character - 0x10000) >> 10));
      put(0xDC00 + ((decoded.character - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// -ic -u of a UTF-16 text, and the part of it that decodes UTF-16.
void FromUtf16(benchmark::State& state) {
  const std::vector<std::uint8_t> text = utf16_notes();
  std::vector<std::uint8_t> out(text.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(charset::from_text(text, encodings::PcEncoding::utf16le, out).written);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(FromUtf16);

void Utf16Twin(benchmark::State& state) {
  const std::vector<std::uint8_t> text = utf16_notes();
  for (auto _ : state)
    benchmark::DoNotOptimize(encodings::utf8_twin(text, encodings::PcEncoding::utf16le).size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Utf16Twin);

void ToUtf8(benchmark::State& state) {
  const std::string text = utf8_notes();
  std::vector<std::uint8_t> calculator(text.size());
  calculator.resize(
      charset::from_utf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                         calculator)
          .written);
  std::vector<std::uint8_t> out(calculator.size() * charset::max_utf8_per_byte);
  for (auto _ : state) benchmark::DoNotOptimize(charset::to_utf8(calculator, out.data()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(calculator.size()));
}
BENCHMARK(ToUtf8);

void Checksum(benchmark::State& state) {
  const auto text = notes_text();
  for (auto _ : state) benchmark::DoNotOptimize(varfile::checksum(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Checksum);

}  // namespace

BENCHMARK_MAIN();
