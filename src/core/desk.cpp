#include "desk.hpp"

#include "advice.hpp"

namespace desk {

Start start(bool own_console, std::span<const std::string_view> args) {
  if (!own_console) return Start::command;
  if (args.empty()) return Start::clicked;
  // Windows hands over a dropped file by its full name, never an option.
  for (const std::string_view arg : args)
    if (arg.empty() || arg[0] == '-' || arg[0] == '/') return Start::command;
  return args.size() == 1 ? Start::dropped : Start::several;
}

Dropped dropped(std::string_view path, std::span<const std::uint8_t> bytes) {
  Dropped run;
  const auto separator = path.find_last_of("\\/");
  std::string_view name = path;
  if (separator != std::string_view::npos) {
    run.directory = path.substr(0, separator + 1);
    name = path.substr(separator + 1);
  }
  if (advice::kind_of(bytes) == advice::Content::variable) {
    run.args = {"-ip", std::string(name), "-u"};
    return run;
  }
  run.args = {"-ic", std::string(name)};
  const advice::TextOptions options = advice::text_options(bytes);
  if (options.utf8) run.args.emplace_back("-u");
  if (options.lf_line_ends) run.args.emplace_back("-l");
  return run;
}

}  // namespace desk
