// std::make_unique_for_overwrite, where the standard library lacks it (the
// libc++ 14 of the WebAssembly build): storage that is about to be written
// over is not zero-filled first.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace storage {

#if defined(__cpp_lib_smart_ptr_for_overwrite)
using std::make_unique_for_overwrite;
#else
template <typename T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> make_unique_for_overwrite(
    std::size_t size) {
  return std::unique_ptr<T>(new std::remove_extent_t<T>[size]);
}

template <typename T>
requires(!std::is_array_v<T>) std::unique_ptr<T> make_unique_for_overwrite() {
  return std::unique_ptr<T>(new T);
}
#endif

}  // namespace storage
