/*
 * Works out what a run started from the Windows desktop should do. The launch is sorted by its
 * console and arguments. For a single dropped file, a command is guessed from the bytes and
 * checked with cmdline::parse and conversion::decide; if either refuses it, a fix from the advisor
 * takes its place, or the guess stays when there is none.
 */
#include "desk.hpp"

#include "advice.hpp"
#include "advisor.hpp"
#include "conversion.hpp"

namespace desk {

Start start(bool own_console, std::span<const std::string_view> args) {
  if (!own_console) return Start::command;
  if (args.empty()) return Start::clicked;
  // Windows hands over a dropped file by its full name, never an option.
  for (const std::string_view arg : args)
    if (arg.empty() || arg[0] == '-' || arg[0] == '/') return Start::command;
  return args.size() == 1 ? Start::dropped : Start::several;
}

Dropped dropped(std::string_view path, std::span<const std::uint8_t> bytes,
                const cmdline::LocalCodePage& local) {
  Dropped run;
  const auto separator = path.find_last_of("\\/");
  std::string name(path);
  if (separator != std::string_view::npos) {
    run.directory = path.substr(0, separator + 1);
    name = path.substr(separator + 1);
  }
  if (advice::kind_of(bytes) == advice::Content::variable) {
    run.args = {"-ip", name, "-u"};
    return run;
  }
  run.args = {"-ic", name};
  const advice::TextOptions options = advice::text_options(bytes);
  if (options.text) {
    if (options.utf8) run.args.emplace_back("-u");
    if (options.windows1252) run.args.emplace_back("-w");
    if (options.lf_line_ends) run.args.emplace_back("-l");
  }
  // The command is tried as a command line would run it, in the file's folder.
  const auto readable = [&name](const std::string& file) { return file == name; };
  // These views point into run.args, so run.args must not change until the advisor is done with
  // them.
  const std::vector<std::string_view> args(run.args.begin(), run.args.end());
  const cmdline::Parsed parsed = cmdline::parse(args, readable, local);
  // Settings are decided on only if they parsed; otherwise the parser's own failure goes to the
  // advisor.
  const Result result =
      parsed.result.ok() ? conversion::decide(parsed.settings, bytes).result : parsed.result;
  if (result.ok()) return run;
  advisor::Run tried;
  tried.args = args;
  tried.parsed = &parsed;
  tried.result = &result;
  tried.bytes = bytes;
  tried.bytes_of = name;
  tried.readable = readable;
  tried.local = local;
  const advisor::Advice advice = advisor::advise(tried);
  const advisor::Fix* best = nullptr;
  for (const advisor::Fix& fix : advice.fixes) {
    if (fix.kind == advisor::Kind::help) continue;
    // The first fix that keeps every character wins, even over an earlier one that does not. With
    // fixes that change, keep and keep, the second is taken.
    if (best == nullptr || (best->changes_characters() && !fix.changes_characters())) best = &fix;
  }
  if (best == nullptr) return run;
  run.args = best->args;
  if (best->changes_characters()) run.replacements = best->change.replacements;
  return run;
}

}  // namespace desk
