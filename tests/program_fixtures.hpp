// What the program prints in every run, shared by the black-box tests.
#pragma once

#include <string>

namespace testing_support {

inline const std::string banner = "TI <--> PC text conversion v1.5 by the Mirvex developers\n";
inline const std::string to_calc_progress =
    "  Files opened\n  Determined length of text\n  Wrote header\n  Copyed text\n  Done";
inline const std::string to_pc_progress =
    "  Files opened\n  Moved to start of text\n  Dumping text to file\n  Done\n";
inline const std::string overwrite_question = "output file already exists, overwrite? (y/n):";

inline std::string bad_option(const std::string& arg) { return "  Bad Option: " + arg + "\n"; }

}  // namespace testing_support
