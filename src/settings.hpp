// The run settings, the calculator models, the exit statuses and the
// reporters that print a failure and hand back its status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The calculator model a variable file is written for. INVALID means no
// model option was given and is treated everywhere as the TI-89.
enum class targets : std::uint8_t { INVALID = 0, TI89 = 1, TI92 = 2, TI92P = 3 };

// Exit statuses; each failure has its own, and they reach main unchanged.
enum class Status : int {
  ok = 0,
  input_not_found = 1,
  text_too_long = 2,
  output_error = 3,
  usage = 4,
  bad_option = 5,
  pc_options = 6,
  no_input = 7,
  spec_too_long = 8,
  bad_variable = 9,
  bad_folder = 10,
  bad_position = 11,
  position_beyond_text = 12,
  not_calculator_text = 13,
};

// Which way a run converts.
enum class Direction : std::uint8_t { to_calc, to_pc };

inline constexpr std::string_view default_description = "Converted using Mirvex v1.5             ";
inline constexpr std::size_t description_length = 40;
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
  bool lf_line_ends = false;     // -l: a lone LF ends a line on the PC
};

// Failure reporters: each prints its fixed message on standard output and
// returns its status. The numbering follows the program's history, not the
// statuses.
Status error();                       // usage text, 4
Status error2(std::string_view bad);  // bad option, 5
Status error3();                      // file spec too long, 8
Status error5();                      // bad variable name, 9
Status error5b();                     // bad folder name, 10
Status error6();                      // input file not found, 1
Status error7();                      // bad position, 11
Status error8();                      // no input file, 7
Status error10();                     // error creating output file, 3
Status error11();                     // options invalid for PC text, 6
Status error12(unsigned length);      // position beyond the text, 12
Status error13();                     // text too long, 2
// A UTF-8 text that cannot reach the calculator, 13: a character it lacks,
// or bytes that are not UTF-8; lines and columns count from 1.
Status error14(char32_t character, std::size_t line, std::size_t column);
Status error15(std::size_t line, std::size_t column);

// Prints the usage text without the banner.
void print_usage();
