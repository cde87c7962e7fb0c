// Group files: -ip of one, each text variable in it written as a PC text
// file of its own, into one directory, every other variable told and passed
// over; and -ic of several texts into one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cmdline.hpp"
#include "files.hpp"
#include "settings.hpp"
#include "status.hpp"

class Voice;

namespace group_run {

// What the run of a group takes from main: how names typed on the command
// line are spelled, and the overwrite question, asked on main's keyboard.
struct Lent {
  const cmdline::LocalCodePage& local;
  std::function<bool()> overwrite_confirmed;
};

// When the input is a group file, converts its texts into the directory
// (the current one when there is none) and hands back the run's result;
// nothing when it is no group, and the input then reads from its start as
// before.
std::optional<Result> to_pc(const Settings& settings, const std::optional<std::string>& directory,
                            files::InputFile& input, const Lent& lent, const Voice& voice);

// Converts every file of the group the command line names into one group
// file, the settings' output: nothing is written unless every one converts.
Result to_calc(const Settings& settings, const cmdline::Parsed& parsed,
               files::InputFile& first_input, const files::OutputTarget& target, const Lent& lent,
               const Voice& voice);

}  // namespace group_run
