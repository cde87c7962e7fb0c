// The run settings: everything the command line decides for one run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "varfile.hpp"

// Which way a run converts.
enum class Direction : std::uint8_t { to_calc, to_pc };

inline constexpr std::string_view default_description = "Converted using Mirvex v1.5             ";
static_assert(default_description.size() == description_length);

// Everything one run needs, filled from the command line.
struct Settings {
  Direction direction = Direction::to_calc;
  std::string filename1;                         // input file spec
  std::string filename2;                         // output file spec
  std::string varname;                           // variable name on the calculator, up to 8 bytes
  std::string folname;                           // folder on the calculator, 1 to 8 bytes
  std::string description{default_description};  // exactly 40 bytes
  std::uint16_t position = 1;                    // cursor position stored with the text
  targets target = targets::INVALID;
  bool ask_description = false;  // -d: the description is typed in the editor
  bool utf8 = false;             // -u: the PC text, names and keys are UTF-8
  // -w (with utf8 on): the PC text is Windows-1252; names and keys stay UTF-8
  bool windows1252 = false;
  bool lf_line_ends = false;  // -l: a lone LF ends a line on the PC
  // -t (with -u): a character the calculator lacks becomes its nearest calculator text
  bool nearest = false;
};
