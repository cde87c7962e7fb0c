// The parts of the file layer that are the same on every platform.
#include "files.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "files_platform.hpp"
#include "interrupt.hpp"

namespace files {

// The source gives up its descriptor and holds -1, which its destructor skips, so the file is
// closed once.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_), size_(other.size_) {}

InputFile::~InputFile() {
  if (fd_ >= 0) platform::close_file(fd_);
}

std::optional<std::size_t> InputFile::read(std::span<std::uint8_t> buffer) {
  return platform::read_some(fd_, buffer);
}

void Buffer::reserve(std::size_t wanted) {
  if (wanted <= capacity) return;
  auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
  // The whole old capacity is copied, margins included, so the data keeps its offset; views into
  // the old storage dangle afterwards.
  if (capacity > 0) std::memcpy(larger.get(), bytes.get(), capacity);
  bytes = std::move(larger);
  capacity = wanted;
}

std::optional<Buffer> InputFile::read_up_to(std::size_t limit, std::size_t margin) {
  // A regular file is read in the one call its size asks for; a stream, or
  // a file that tells no size, in growing blocks.
  constexpr std::size_t first_block = 16 * 1024;
  const bool sized = size_ > 0;
  // A stream with limit 100000 and margin 16 starts with 16 + 16384 + 16 bytes; its data space
  // then doubles to 32768 and 65536 and stops at 100000.
  const std::size_t wanted = sized ? static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit))
                                   : std::min(limit, first_block);
  Buffer buffer;
  buffer.margin = margin;
  buffer.reserve(margin + wanted + margin);
  for (;;) {
    const std::size_t free_space = buffer.capacity - 2 * margin - buffer.size;
    // Tested before reading, because a read into an empty span returns 0 and would pass for the
    // end of the file. A limit of 0 ends here too.
    if (free_space == 0) {
      if (sized || buffer.size == limit) break;
      buffer.reserve(margin + std::min(limit, 2 * buffer.size) + margin);
      continue;
    }
    const auto got = read(std::span(buffer.bytes.get() + margin + buffer.size, free_space));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    buffer.size += *got;
  }
  return buffer;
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

// With a lead of 78 the first read goes to offset 4018, so byte 78 of the file lands at offset
// 4096. A lead above one page counts as one page.
BlockReader::BlockReader(InputFile& input, std::size_t lead)
    : input_(input),
      storage_(std::make_unique_for_overwrite<Block>()),
      into_(std::span(storage_->bytes).subspan(page - std::min(lead, page))) {}

std::optional<std::span<std::uint8_t>> BlockReader::next() {
  const auto got = input_.read(into_);
  if (!got) return std::nullopt;
  const auto block = into_.first(*got);
  // Later blocks reuse the storage from the page boundary on, overwriting the block before.
  into_ = std::span(storage_->bytes).subspan(page);
  return block;
}

std::optional<OutputFile> OutputFile::create(OutputTarget& target, const FileId& input) {
  using Kind = OutputTarget::Kind;
  if (target.kind_ == Kind::unusable || target.kind_ == Kind::directory) return std::nullopt;
  // A missing target has no identity to compare, its id still being the default.
  if (target.kind_ != Kind::missing && target.id_ == input)
    return std::nullopt;  // would destroy the input
  // The descriptor changes owner here, and the empty temporary name makes commit just close it.
  if (target.standard_output_ >= 0)
    return OutputFile(std::exchange(target.standard_output_, -1), target.path_, {});
  return create_here(target);
}

OutputFile::OutputFile(int fd, std::string target, std::string temporary)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)) {
  if (!temporary_.empty()) interrupt::guard_temporary(temporary_.c_str());
}

// The temporary name is emptied explicitly, so that the source's destructor neither removes the
// file nor releases its guard.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

OutputFile::~OutputFile() { discard(); }

// Does nothing when repeated, since the descriptor and the name are both reset. The guard goes
// last, once the file is removed.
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
  // Closing can report a write error that came late, so it precedes the rename.
  if (!platform::close_file(std::exchange(fd_, -1))) {
    discard();
    return false;
  }
  if (temporary_.empty()) return true;  // written in place
  if (!platform::replace_file(temporary_, target_)) {
    discard();
    return false;
  }
  // Without a name, the destructor leaves the finished file alone.
  temporary_.clear();
  interrupt::release_temporary();
  return true;
}

}  // namespace files
