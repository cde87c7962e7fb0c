// What the POSIX file layer notes of an output target for itself, beside
// the facts every platform has (files.hpp).
#pragma once

namespace files::platform {

struct TargetFacts {
  int descriptor = -1;  // the descriptor that a /dev/fd/N path names
};

}  // namespace files::platform
