// The core of -ic -u -l and -ip -u -l on one text, without files or a
// process: the same source built natively and to WebAssembly, so that the
// page's core and the native one are measured side by side on the same
// bytes. bench/web.sh runs both.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "charset.hpp"
#include "settings.hpp"
#include "varfile.hpp"

namespace {

constexpr std::size_t room = varfile::text_offset + 1;

// The UTF-8 text made a variable file, as tocalc does it: converted to
// calculator bytes where they stand in the file, then built around in place.
std::size_t to_calculator(std::span<const std::uint8_t> utf8, std::vector<std::uint8_t>& file) {
  file.resize(room + utf8.size() + 2 * varfile::max_text + room);
  const auto converted =
      charset::from_utf8(utf8, std::span(file).subspan(room, file.size() - 2 * room));
  if (!converted.problems.empty()) return 0;
  const auto text = std::span(file).subspan(room, converted.written);
  const auto plan = varfile::plan_text(text, 1, varfile::LoneLineFeed::ends_line);
  if (plan.error != varfile::EncodeError::none) return 0;
  const varfile::Header header{targets::TI89, "main", "notes", default_description, 1};
  varfile::build_in_place(std::span(file).first(plan.file_size()), plan, header);
  return plan.file_size();
}

// The variable file back to UTF-8 text with LF line ends, as totxt does it.
std::size_t to_pc(std::span<std::uint8_t> file, std::vector<std::uint8_t>& utf8) {
  varfile::TextDecoder decoder;
  const auto decoded = decoder.decode(file);
  const auto at = decoded.empty() ? 0 : static_cast<std::size_t>(decoded.data() - file.data());
  auto text = file.subspan(at, decoded.size());
  text = text.first(varfile::drop_carriage_returns(text));
  utf8.resize(text.size() * charset::max_utf8_per_byte);
  return charset::to_utf8(text, utf8.data());
}

}  // namespace

extern "C" {

#if defined(__wasi__)
#define MIRVEX_EXPORT(name) __attribute__((export_name(name)))
#else
#define MIRVEX_EXPORT(name)
#endif

MIRVEX_EXPORT("bench_alloc") void* bench_alloc(std::size_t size) { return std::malloc(size); }

// Converts the UTF-8 text to a variable file (direction 0) or the file made
// of it back to text (direction 1), rounds times; the size of the last
// result, 0 when the text does not convert.
MIRVEX_EXPORT("bench_rounds")
std::size_t bench_rounds(const std::uint8_t* text, std::size_t size, int direction, int rounds) {
  const std::span<const std::uint8_t> utf8(text, size);
  std::vector<std::uint8_t> file;
  const std::size_t file_size = to_calculator(utf8, file);
  if (file_size == 0) return 0;
  if (direction == 0) {
    std::size_t made = 0;
    for (int round = 0; round < rounds; ++round) made = to_calculator(utf8, file);
    return made;
  }
  const std::vector<std::uint8_t> original(file.begin(),
                                           file.begin() + static_cast<std::ptrdiff_t>(file_size));
  std::vector<std::uint8_t> work(original.size());
  std::vector<std::uint8_t> back;
  std::size_t made = 0;
  for (int round = 0; round < rounds; ++round) {
    std::copy(original.begin(), original.end(), work.begin());  // decoded in place
    made = to_pc(work, back);
  }
  return made;
}

}  // extern "C"

#if !defined(__wasi__)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

// core_throughput TEXT ROUNDS: the time a round takes each way, in
// microseconds: the best of eight batches of ROUNDS rounds, as the page's
// benchmark takes it.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: core_throughput TEXT ROUNDS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> text{std::istreambuf_iterator<char>(in), {}};
  const int rounds = std::atoi(argv[2]);
  for (int direction = 0; direction < 2; ++direction) {
    double best = 0;
    std::size_t made = 0;
    for (int batch = 0; batch < 8; ++batch) {
      const auto start = std::chrono::steady_clock::now();
      made = bench_rounds(text.data(), text.size(), direction, rounds);
      const std::chrono::duration<double, std::micro> spent =
          std::chrono::steady_clock::now() - start;
      if (batch == 0 || spent.count() < best) best = spent.count();
    }
    std::printf("%s %zu %.2f\n", direction == 0 ? "to_calc" : "to_pc", made, best / rounds);
  }
  return 0;
}
#endif
