// The parts of the file layer that are the same on every platform.
#include "files.hpp"

#include <utility>

#include "files_platform.hpp"
#include "interrupt.hpp"

namespace files {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_) {}

InputFile::~InputFile() {
  if (fd_ >= 0) platform::close_file(fd_);
}

std::optional<std::size_t> InputFile::read(std::span<std::uint8_t> buffer) {
  return platform::read_some(fd_, buffer);
}

bool InputFile::read_up_to(std::size_t limit, std::vector<std::uint8_t>& out) {
  out.resize(limit);
  std::size_t filled = 0;
  while (filled < limit) {
    const auto got = read(std::span(out).subspan(filled));
    if (!got) return false;
    if (*got == 0) break;
    filled += *got;
  }
  out.resize(filled);
  return true;
}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : path_(std::move(other.path_)),
      resolved_(std::move(other.resolved_)),
      kind_(other.kind_),
      id_(other.id_),
      mode_(other.mode_),
      owner_(other.owner_),
      group_(other.group_),
      standard_output_(std::exchange(other.standard_output_, -1)),
      descriptor_(other.descriptor_) {}

OutputTarget::~OutputTarget() {
  if (standard_output_ >= 0) platform::close_file(standard_output_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) platform::close_file(std::exchange(fd_, -1));
  if (!temporary_.empty()) {
    platform::remove_file(temporary_);
    temporary_.clear();
    interrupt::release_temporary();
  }
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  return fd_ >= 0 && platform::write_all(fd_, bytes);
}

bool OutputFile::commit() {
  if (fd_ < 0) return false;
  if (!platform::close_file(std::exchange(fd_, -1))) {
    discard();
    return false;
  }
  if (temporary_.empty()) return true;  // written in place
  if (!platform::replace_file(temporary_, target_)) {
    discard();
    return false;
  }
  temporary_.clear();
  interrupt::release_temporary();
  return true;
}

}  // namespace files
