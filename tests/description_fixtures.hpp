// Fixtures shared by the description editor's tests at every level: the
// model, the program on a terminal, and the program reading a pipe.
#pragma once

#include <string>

namespace testing_support {

// What was typed, as the 40-character description it becomes.
inline std::string padded(std::string text) {
  text.resize(40, ' ');
  return text;
}

// More character keys than a description holds.
inline const std::string letters45 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";

// Keys and the description they make.
struct KeyCase {
  const char* why;
  std::string keys;
  std::string description;
};

}  // namespace testing_support
