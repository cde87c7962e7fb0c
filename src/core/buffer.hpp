// Bytes with free room around them, so that a variable file can be built
// where its text already lies; not zero-filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "unique_for_overwrite.hpp"

namespace storage {

struct Buffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t capacity = 0;
  std::size_t margin = 0;  // free bytes before the data, and at least as many after it
  std::size_t size = 0;    // the data

  [[nodiscard]] std::span<std::uint8_t> data() const { return {bytes.get() + margin, size}; }
  [[nodiscard]] std::span<std::uint8_t> all() const { return {bytes.get(), capacity}; }
  // Makes the buffer hold at least wanted bytes, keeping what it holds.
  void reserve(std::size_t wanted) {
    if (wanted <= capacity) return;
    auto larger = make_unique_for_overwrite<std::uint8_t[]>(wanted);
    if (capacity > 0) std::memcpy(larger.get(), bytes.get(), capacity);
    bytes = std::move(larger);
    capacity = wanted;
  }
};

}  // namespace storage
