// The two conversions of a run, between the files named in the settings:
// each reads its input, has the core's conversion decide and build, and
// writes what comes of it. Each prints its progress, tells the notes found
// in the run's voice where they arise, with the commands the advisor
// proves, and hands back the run's result; a failure's message is left to
// the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "files.hpp"
#include "settings.hpp"
#include "status.hpp"

class Adviser;
class Voice;

// A calculator text variable file built in memory from the input's PC
// text, its progress up to the writing printed and its notes told, with
// the advisor's commands where one is given; a failure's result when the
// text cannot be one.
struct Built {
  Result result;
  files::Buffer file;  // the variable file, as file.data(), at the buffer's start
  std::size_t size = 0;
  [[nodiscard]] std::span<const std::uint8_t> bytes() const;
};
Built build_variable(const Settings& settings, files::InputFile& input, const Voice& voice,
                     Adviser* adviser = nullptr);

// PC text to a calculator text variable file, from the input the command
// line opened to the output it named.
Result tocalc(const Settings& settings, files::InputFile& input, files::OutputFile& output,
              const Voice& voice, Adviser& adviser);

// A calculator text variable file to PC text.
Result totxt(const Settings& settings, files::InputFile& input, files::OutputFile& output,
             const Voice& voice, Adviser& adviser);

// The failure of a read of the settings' input, and why.
Result read_failed(const Settings& settings, const files::InputFile& input);

// The failure of an output that could not be made, written or put in place,
// with why; existing tells that the output is a file the run replaces.
Result output_failed(const files::Failure& failure, const std::string& path, bool existing);
