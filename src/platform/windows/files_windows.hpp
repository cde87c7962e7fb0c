// What the Windows file layer notes of an output target for itself, beside
// the facts every platform has (files.hpp).
#pragma once

#include <cstdint>

namespace files::platform {

struct TargetFacts {
  std::uint32_t attributes = 0;  // the file attributes of an existing file
};

}  // namespace files::platform
