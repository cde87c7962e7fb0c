// The advice on any text, under the options people try: every fix it gives
// is read as a command line and converts, in memory, on the same bytes,
// never in an encoding the bytes are not; a file that is no text gets no
// -t; nothing crashes. The first byte chooses the options, the rest is the
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "advice.hpp"
#include "advisor.hpp"
#include "cmdline.hpp"
#include "conversion.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> text(data + 1, size - 1);
  std::vector<std::string> args = {"-ic", "t.txt"};
  // Each option with its value, if it takes one.
  const std::vector<std::string> tried[] = {
      {"-u"}, {"-w"}, {"-t"}, {"-l"}, {"-p", "40"}, {"-v", "2nd law"}, {"-o", "x.89t"}};
  for (std::size_t bit = 0; bit < std::size(tried); ++bit)
    if ((choice >> bit & 1) != 0) args.insert(args.end(), tried[bit].begin(), tried[bit].end());
  // Without -ic: the file is passed over, the command line refused.
  if ((choice & 0x80) != 0) args.front() = "ic";
  const auto readable = [](const std::string& name) { return name == "t.txt"; };
  const std::vector<std::string_view> seen(args.begin(), args.end());
  const cmdline::Parsed parsed = cmdline::parse(seen, readable);
  Result result = parsed.result;
  std::vector<notes::Topic> noted;
  if (parsed.result.ok()) {
    const conversion::ToCalc decided = conversion::decide(parsed.settings, text);
    result = decided.result;
    for (const notes::Found* found : {&decided.while_read, &decided.notes})
      for (const notes::Note& note : *found) noted.push_back(note.kind);
  }
  advisor::Run run;
  run.args = seen;
  run.parsed = &parsed;
  run.result = &result;
  run.noted = noted;
  run.bytes = text;
  run.bytes_of = "t.txt";
  run.readable = readable;
  const advisor::Advice advice = advisor::advise(run);
  const advice::TextOptions options = advice::text_options(text);
  for (const advisor::Fix& fix : advice.fixes) {
    if (fix.kind == advisor::Kind::help) continue;
    const std::vector<std::string_view> fixed(fix.args.begin(), fix.args.end());
    const cmdline::Parsed again = cmdline::parse(fixed, readable);
    check(again.result.ok());
    check(again.settings.filename1 == "t.txt");
    if (again.settings.direction == Direction::to_pc) continue;
    check(conversion::decide(again.settings, text).result.ok());
    // A UTF-8 text is never read as Windows-1252, nor the reverse.
    if (options.utf8) check(!again.settings.windows1252);
    if (options.windows1252) check(!again.settings.utf8 || again.settings.windows1252);
    // No -t for what is no text, but the one the command line gave (which
    // a refused command line may not have read).
    if (!options.text) check(!again.settings.nearest || (choice & 4) != 0);
  }
  return 0;
}
