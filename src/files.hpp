// The file layer: inputs read whole or in blocks, outputs written safely.
// An output that is a regular file (or does not exist yet) is written to a
// temporary file beside it and renamed over it only once complete, so a
// failed run leaves the disk as it was. Anything else (a device, a pipe, a
// terminal) holds nothing to lose and is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace files {

// Tells one file from another, however its path is spelled.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// Bytes read from a file, with a margin of free bytes around them; not
// zero-filled.
struct Buffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t capacity = 0;
  std::size_t margin = 0;  // free bytes before the data, and at least as many after it
  std::size_t size = 0;    // the data read

  [[nodiscard]] std::span<std::uint8_t> data() const { return {bytes.get() + margin, size}; }
  [[nodiscard]] std::span<std::uint8_t> all() const { return {bytes.get(), capacity}; }
  // Makes the buffer hold at least wanted bytes, keeping what it holds.
  void reserve(std::size_t wanted);
};

class InputFile {
 public:
  // Opens a file for reading; nothing when it does not open or is a directory.
  static std::optional<InputFile> open(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  [[nodiscard]] const FileId& id() const { return id_; }
  // Reads into the buffer; the number of bytes read, 0 at the end, nothing on error.
  std::optional<std::size_t> read(std::span<std::uint8_t> buffer);
  // Reads up to limit bytes, fewer at the end of the file, into a buffer
  // that keeps margin bytes free before them and after them for what the
  // caller builds around them. The buffer is sized from the file's size
  // where it is known, and grows for a stream. Nothing on error.
  std::optional<Buffer> read_up_to(std::size_t limit, std::size_t margin);

 private:
  InputFile(int fd, FileId id, std::uint64_t size) : fd_(fd), id_(id), size_(size) {}
  int fd_ = -1;
  FileId id_;
  std::uint64_t size_ = 0;  // of a regular file; 0 when unknown
};

// A file read in blocks of 1 MiB, each where the kernel copies fastest: on
// a page boundary. The first block is read so that what follows its first
// lead bytes (a header the caller skips) starts on one, so every later block
// does too, and each lands on a page boundary of an output written from it.
class BlockReader {
 public:
  static constexpr std::size_t block_size = 1024 * 1024;

  BlockReader(InputFile& input, std::size_t lead);
  // The next block, empty at the end of the file; nothing on error. It is
  // the caller's to change until the next call.
  std::optional<std::span<std::uint8_t>> next();

 private:
  static constexpr std::size_t page = 4096;
  struct alignas(page) Block {
    std::uint8_t bytes[page + block_size];
  };
  InputFile& input_;
  std::unique_ptr<Block> storage_;
  std::span<std::uint8_t> into_;  // where the next block is read
};

// What stands under the output path, looked at once for the whole run.
class OutputTarget {
 public:
  // Looks at the path, through any links. When it names the very file or
  // pipe that standard output writes to, standard output is kept for the
  // data, and from then on the messages printed on standard output go to
  // standard error.
  static OutputTarget examine(const std::string& path);

  OutputTarget(OutputTarget&& other) noexcept;
  OutputTarget& operator=(OutputTarget&&) = delete;
  OutputTarget(const OutputTarget&) = delete;
  ~OutputTarget();

  // An existing regular file that the run would replace, so worth asking about.
  [[nodiscard]] bool replaces_file() const {
    return kind_ == Kind::regular && standard_output_ < 0;
  }

 private:
  friend class OutputFile;
  enum class Kind : std::uint8_t { missing, regular, directory, other, unusable };
  OutputTarget() = default;

  std::string path_;      // as given
  std::string resolved_;  // through symbolic links: where a new file goes
  Kind kind_ = Kind::unusable;
  FileId id_;
  std::uint32_t mode_ = 0;  // POSIX mode bits, or Windows file attributes
  std::uint32_t owner_ = 0;
  std::uint32_t group_ = 0;
  int standard_output_ = -1;  // a copy of standard output, when it is the output
  int descriptor_ = -1;       // the descriptor that a /dev/fd/N path names
};

class OutputFile {
 public:
  // Prepares to write the target; nothing when it cannot be written or
  // replaced, or when it is the file the input was read from. An existing
  // file is only replaced when this process could write it and the
  // replacement can keep its owner and group.
  static std::optional<OutputFile> create(OutputTarget& target, const FileId& input);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  // Removes the temporary file of an output that was not committed.
  ~OutputFile();

  bool write(std::span<const std::uint8_t> bytes);
  // Closes the output and puts it in place; false if anything failed, and
  // then nothing is left behind.
  bool commit();

 private:
  // The platform's part of create: a device or pipe opened in place, or a
  // temporary file made beside the target.
  static std::optional<OutputFile> create_here(OutputTarget& target);
  // Takes the open output; a temporary one is guarded against signals
  // until it is put in place or removed.
  OutputFile(int fd, std::string target, std::string temporary);
  void discard();
  int fd_ = -1;
  std::string target_;     // the file that receives the result
  std::string temporary_;  // empty when the output is written in place
};

}  // namespace files
