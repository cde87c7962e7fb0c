// What the page's file layer notes of an output target for itself: nothing
// beyond the facts every platform has (files.hpp).
#pragma once

namespace files::platform {

struct TargetFacts {};

}  // namespace files::platform
