// The parts of the file layer that are the same on every platform.
#include "files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files_platform.hpp"
#include "interrupt.hpp"
#include "unique_for_overwrite.hpp"
#include "varfile.hpp"

namespace files {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      id_(other.id_),
      size_(other.size_),
      regular_(other.regular_),
      given_(other.given_),
      error_(other.error_),
      too_long_(other.too_long_),
      ahead_(std::move(other.ahead_)) {}

InputFile::~InputFile() {
  if (fd_ >= 0) platform::close_file(fd_);
}

std::optional<std::size_t> InputFile::read(std::span<std::uint8_t> buffer) {
  // What peek read comes first, and the read goes on after it into the
  // same buffer, so that the block keeps the place the caller chose for it.
  const std::size_t ahead = std::min(ahead_.size(), buffer.size());
  if (ahead > 0) {
    std::copy_n(ahead_.begin(), ahead, buffer.begin());
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(ahead));
    if (ahead == buffer.size() || !ahead_.empty()) return ahead;
  }
  const auto got = read_more(buffer.subspan(ahead));
  // The bytes given are this read's; the error comes again with the next.
  if (!got) return ahead > 0 ? std::optional(ahead) : std::nullopt;
  return ahead + *got;
}

std::optional<std::span<const std::uint8_t>> InputFile::peek(std::size_t count) {
  ahead_.resize(count);
  std::size_t size = 0;
  while (size < count) {
    const auto got = read_more(std::span(ahead_).subspan(size));
    if (!got) {
      ahead_.clear();
      return std::nullopt;
    }
    if (*got == 0) break;
    size += *got;
  }
  ahead_.resize(size);
  return std::span<const std::uint8_t>(ahead_);
}

std::optional<std::size_t> InputFile::read_more(std::span<std::uint8_t> buffer) {
  // A pipe, a terminal or a device may never end (yes | mirvex -ip
  // /dev/stdin): it gives one byte more than the longest file at most.
  if (!regular_) {
    if (given_ > varfile::longest_file) {
      error_ = EFBIG;
      too_long_ = true;
      return std::nullopt;
    }
    const std::uint64_t left = varfile::longest_file + 1 - given_;
    if (buffer.size() > left) buffer = buffer.first(static_cast<std::size_t>(left));
  }
  const auto got = platform::read_some(fd_, buffer);
  if (!got) {
    error_ = errno;
    return got;
  }
  given_ += *got;
  return got;
}

std::optional<Buffer> InputFile::read_up_to(std::size_t limit, std::size_t margin) {
  // A regular file is read in the one call its size asks for; a stream, or
  // a file that tells no size, in growing blocks.
  constexpr std::size_t first_block = 16 * 1024;
  const bool sized = size_ > 0;
  const std::size_t wanted = sized ? static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit))
                                   : std::min(limit, first_block);
  Buffer buffer;
  buffer.margin = margin;
  buffer.reserve(margin + wanted + margin);
  for (;;) {
    const std::size_t free_space = buffer.capacity - 2 * margin - buffer.size;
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

BlockReader::BlockReader(InputFile& input, std::size_t lead)
    : input_(input),
      storage_(storage::make_unique_for_overwrite<Block>()),
      into_(std::span(storage_->bytes).subspan(page - std::min(lead, page))) {}

std::optional<std::span<std::uint8_t>> BlockReader::next() {
  const auto got = input_.read(into_);
  if (!got) return std::nullopt;
  const auto block = into_.first(*got);
  into_ = std::span(storage_->bytes).subspan(page);
  return block;
}

Failure OutputTarget::certain_refusal(const FileId& input) const {
  if (kind_ != Occupant::regular || standard_output_) return {};
  if (id_ == input) return {Failure::Step::is_input, 0};
  if (!writable_) return {Failure::Step::not_writable, access_error_};
  return {};
}

std::string temporary_copy_directory() { return platform::unnamed_file_directory(); }

Spool::Spool(Spool&& other) noexcept
    : memory_(std::move(other.memory_)),
      file_(std::exchange(other.file_, -1)),
      size_(other.size_) {}

Spool::~Spool() {
  if (file_ >= 0) platform::close_file(file_);
}

bool Spool::append(std::span<const std::uint8_t> bytes) {
  if (file_ < 0 && bytes.size() <= memory_limit - memory_.size()) {
    memory_.insert(memory_.end(), bytes.begin(), bytes.end());
    size_ += bytes.size();
    return true;
  }
  if (file_ < 0) {
    file_ = platform::unnamed_file();
    if (file_ < 0 || !platform::write_all(file_, memory_)) return false;
    memory_ = {};
  }
  if (!platform::write_all(file_, bytes)) return false;
  size_ += bytes.size();
  return true;
}

bool Spool::copy_to(int fd) const {
  if (file_ < 0) return platform::write_all(fd, memory_);
  if (!platform::rewind(file_)) return false;
  constexpr std::size_t block = 1024 * 1024;
  const auto buffer = storage::make_unique_for_overwrite<std::uint8_t[]>(block);
  std::uint64_t copied = 0;
  while (copied < size_) {
    const auto got = platform::read_some(file_, std::span(buffer.get(), block));
    if (!got || *got == 0) return false;
    if (!platform::write_all(fd, std::span(buffer.get(), *got))) return false;
    copied += *got;
  }
  return copied == size_;
}

std::optional<OutputFile> OutputFile::create(const OutputTarget& target, const FileId& input,
                                             int standard_output, Failure& failure) {
  using Occupant = OutputTarget::Occupant;
  using Step = Failure::Step;
  const auto refuse = [&failure](Step step, int error) -> std::optional<OutputFile> {
    failure = {step, error};
    return std::nullopt;
  };
  switch (target.kind_) {
    case Occupant::unusable: return refuse(Step::examine, target.access_error_);
    case Occupant::directory: return refuse(Step::directory, EISDIR);
    case Occupant::dangling_link: return refuse(Step::dangling_link, ENOENT);
    case Occupant::device_alias: return refuse(Step::device, 0);
    case Occupant::missing:
    case Occupant::regular:
    case Occupant::stream: break;
  }
  if (target.kind_ != Occupant::missing && target.id_ == input)
    return refuse(Step::is_input, 0);  // would destroy the input
  if (target.standard_output_) {
    if (standard_output < 0) return refuse(Step::examine, 0);
    return OutputFile(standard_output, -1, target.path_, {}, Way::in_place);
  }
  if (const Failure refusal = target.certain_refusal(input); refusal.failed())
    return refuse(refusal.step, refusal.error);
  auto output = open_destination(target, failure);
  if (output) output->given_ = target.path_;
  return output;
}

OutputFile::OutputFile(int fd, int directory, std::string target, std::string temporary, Way way)
    : fd_(fd),
      directory_(directory),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      way_(way) {
  if (!temporary_.empty()) interrupt::guard_temporary(directory_, temporary_.c_str());
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      directory_(std::exchange(other.directory_, -1)),
      target_(std::move(other.target_)),
      given_(std::move(other.given_)),
      temporary_(std::exchange(other.temporary_, {})),
      way_(other.way_),
      target_id_(other.target_id_),
      existing_(std::exchange(other.existing_, -1)),
      content_(std::move(other.content_)),
      failure_(other.failure_),
      lost_(other.lost_) {}

OutputFile::~OutputFile() {
  discard();
  if (directory_ >= 0) platform::close_file(std::exchange(directory_, -1));
}

void OutputFile::discard() {
  if (fd_ >= 0) platform::close_file(std::exchange(fd_, -1));
  if (existing_ >= 0) platform::close_file(std::exchange(existing_, -1));
  if (!temporary_.empty()) {
    // Removed through the directory it was made in, wherever that went.
    platform::remove_file(directory_, temporary_);
    temporary_.clear();
    interrupt::release_temporary();
  }
}

bool OutputFile::fail(Failure::Step step, int error) {
  failure_ = {step, error};
  discard();
  return false;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return false;
  if (way_ == Way::rewrite) return content_.append(bytes) || fail(Failure::Step::spool, errno);
  if (platform::write_all(fd_, bytes)) return true;
  const int error = errno;
  if (way_ == Way::create_new) return fail_new(error);
  return fail(Failure::Step::write, error);
}

bool OutputFile::fail_new(int error) {
  // A file made under its own name in an append-only directory: removed if
  // the directory allows, else it stays, and the run says so.
  const bool removed = platform::remove_file(directory_, target_);
  return fail(removed ? Failure::Step::write : Failure::Step::left, error);
}

bool OutputFile::commit() {
  using Step = Failure::Step;
  if (fd_ < 0) return false;
  if (way_ == Way::rewrite) return rewrite();
  if (way_ == Way::create_new) {
    if (!platform::sync_file(fd_)) return fail_new(errno);
    if (!platform::close_file(std::exchange(fd_, -1))) return fail_new(errno);
    return true;
  }
  if (way_ == Way::rename_over) {
    // The rights come after the data, whose write the system lets clear
    // some of them (set-user-ID, capabilities); then the file is on the
    // disk before its name is, so that a crash never leaves an empty file
    // where the old one was.
    if (const int error = platform::keep_rights(existing_, fd_, lost_); error != 0)
      return fail(Step::keep, error);
    if (!platform::sync_file(fd_)) return fail(Step::sync, errno);
  }
  if (!platform::close_file(std::exchange(fd_, -1))) return fail(Step::close, errno);
  if (way_ == Way::in_place) return true;
  // No signal may remove the temporary name while it may hold another file;
  // one that comes meanwhile acts once the names are settled.
  interrupt::hold_signals();
  bool stranded = false;
  const int error =
      way_ == Way::rename_over
          ? platform::replace_file(directory_, temporary_, target_, target_id_, stranded)
          : platform::place_new_file(directory_, temporary_, target_);
  std::string stranded_at;
  if (error == 0 || stranded) {
    // The temporary name is the result's no more: kept, whatever it holds.
    if (stranded) stranded_at = platform::name_beside(directory_, given_, temporary_);
    temporary_.clear();
    interrupt::release_temporary();
  }
  interrupt::deliver_signals();
  if (stranded) {
    fail(Step::stranded, error);
    failure_.other = std::move(stranded_at);
    return false;
  }
  if (error != 0) return fail(error == EEXIST ? Step::appeared : Step::replace, error);
  discard();
  return true;
}

bool OutputFile::rewrite() {
  using Step = Failure::Step;
  // The old content is kept aside until the new content is written,
  // truncated to its length and synced; whatever fails, any signal that
  // arrives meanwhile, and a name that no longer reaches the file by the
  // end, puts it back.
  Spool old;
  constexpr std::size_t block = 64 * 1024;
  const auto buffer = storage::make_unique_for_overwrite<std::uint8_t[]>(block);
  if (!platform::rewind(fd_)) return fail(Step::keep, errno);
  for (;;) {
    const auto got = platform::read_some(fd_, std::span(buffer.get(), block));
    if (!got) return fail(Step::keep, errno);
    if (*got == 0) break;
    if (!old.append(std::span(buffer.get(), *got))) return fail(Step::spool, errno);
  }
  const platform::Rights rights = platform::rights_of(fd_);
  const auto put = [this](const Spool& bytes) {
    return platform::rewind(fd_) && bytes.copy_to(fd_) &&
           platform::truncate_file(fd_, bytes.size());
  };
  const auto still_named = [this] { return platform::names_file(directory_, target_, target_id_); };
  interrupt::hold_signals();
  // Only the file looked at is written, and only while its name reaches
  // it: a file put in its place is kept, and so is this one, wherever it
  // was moved.
  if (!still_named()) {
    interrupt::release_signals();
    return fail(Step::appeared, EEXIST);
  }
  bool written = put(content_);
  if (written) platform::put_rights_back(fd_, rights, lost_);
  written = written && platform::sync_file(fd_);
  const int error = written ? 0 : errno;
  // Moved or replaced while it was written: the file gets its old content
  // back, wherever it is now, and the one under the name is kept.
  const bool moved = !still_named();
  const bool interrupted = interrupt::signal_arrived();
  bool restored = true;
  int restore_error = 0;
  if (!written || interrupted || moved) {
    restored = put(old) && platform::sync_file(fd_);
    restore_error = restored ? 0 : errno;
    platform::put_rights_back(fd_, rights, lost_);
  }
  interrupt::release_signals();
  if (!restored) return fail(moved ? Step::replaced : Step::restore, restore_error);
  if (moved) return fail(Step::appeared, EEXIST);
  if (!written) return fail(Step::write, error);
  if (interrupted) return fail(Step::write, EINTR);
  if (!platform::close_file(std::exchange(fd_, -1))) return fail(Step::close, errno);
  return true;
}

}  // namespace files
