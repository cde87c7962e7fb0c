// The command line: options read from left to right into the run settings,
// the names that were not given derived from the ones that were.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings.hpp"
#include "status.hpp"

namespace cmdline {

inline constexpr std::size_t max_file_spec = 78;
inline constexpr std::size_t max_name = varfile::name_field_size;
inline constexpr std::size_t max_short_name = 13;

struct Parsed {
  Result result;      // the first failure from the left, or ok
  Settings settings;  // complete when the result is ok
  // The command line is sound but for, perhaps, an input that does not
  // open: settings.filename2 names the output the run would write.
  bool output_known = false;
  // Arguments that are neither options nor their values, as far as the
  // command line was read: one file a run, so the rest go unused.
  std::vector<std::string> passed_over;
};

// Reads the arguments after the program name. input_readable tells whether
// the input named by -ic or -ip opens; it is asked as soon as the option is
// read, so a missing input is reported before anything to its right.
Parsed parse(std::span<const std::string_view> args,
             const std::function<bool(const std::string&)>& input_readable);

// The file name shown in the "Converting from" line: at most 13 characters,
// of UTF-8 with utf8.
std::string_view short_name(std::string_view spec, bool utf8 = false);

}  // namespace cmdline
