// The file layer: inputs read whole or in blocks, outputs written safely.
// An output that is a regular file (or does not exist yet) is written to a
// temporary file beside it and renamed over it only once complete, so a
// failed run leaves the disk as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace files {

// Tells one file from another, however its path is spelled.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// True when the path opens for reading as a file (not a directory).
bool input_readable(const std::string& path);

// True when something already stands under the path (following links).
bool output_exists(const std::string& path);

// Bytes read from a file, with room around them; not zero-filled.
struct Buffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t capacity = 0;
  std::size_t room = 0;  // free bytes before the data, and at least as many after it
  std::size_t size = 0;  // the data read

  [[nodiscard]] std::span<std::uint8_t> data() const { return {bytes.get() + room, size}; }
  [[nodiscard]] std::span<std::uint8_t> all() const { return {bytes.get(), capacity}; }
  // Makes the buffer hold at least capacity bytes, keeping what it holds.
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
  // that keeps room bytes free before them and after them for what the
  // caller builds around them. The buffer is sized from the file's size
  // where it is known, and grows for a stream. Nothing on error.
  std::optional<Buffer> read_up_to(std::size_t limit, std::size_t room);

 private:
  InputFile(int fd, FileId id, std::uint64_t size) : fd_(fd), id_(id), size_(size) {}
  int fd_ = -1;
  FileId id_;
  std::uint64_t size_ = 0;  // of a regular file; 0 when unknown
};

class OutputFile {
 public:
  // Prepares to write path; nothing when it cannot be created or when it
  // is the file the input was read from.
  static std::optional<OutputFile> create(const std::string& path, const FileId& input);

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
  OutputFile(int fd, std::string target, std::string temporary)
      : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)) {}
  void discard();
  int fd_ = -1;
  std::string target_;     // the file that receives the result
  std::string temporary_;  // empty when the output is written in place
};

}  // namespace files
