// The file layer: inputs read whole or in blocks, outputs written safely.
// An output that is a regular file (or does not exist yet) is written to a
// temporary file beside it and renamed over it only once complete, so a
// failed run leaves the disk as it was. Where a rename would lose something
// of the old file (its owner, group, mode or attributes, or a directory
// that may not be written), the whole result is kept aside and written into
// the file itself, and the old content is written back if that fails.
// Anything else (a device, a pipe, a terminal) holds nothing to lose and is
// written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer.hpp"

// What each platform's layer notes of a target for itself.
#if defined(_WIN32)
#include "files_windows.hpp"
#elif defined(__wasi__)
#include "files_wasm.hpp"
#else
#include "files_posix.hpp"
#endif

namespace files {

// Tells one file from another, however its path is spelled.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// Bytes read from a file, with a margin of free bytes around them.
using Buffer = storage::Buffer;

class InputFile {
 public:
  // Opens a file for reading; nothing when it does not open or is a
  // directory, and then error, when given, holds the system's error number.
  static std::optional<InputFile> open(const std::string& path, int* error = nullptr);
  // Opens a regular file for reading, without waiting; nothing for what
  // does not open or is no regular file (a directory, a pipe, a terminal,
  // a device), whose opening or reading may wait for someone else.
  static std::optional<InputFile> open_regular(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  [[nodiscard]] const FileId& id() const { return id_; }
  // The size of a regular file as it was opened; 0 for a stream, and where
  // none is told.
  [[nodiscard]] std::uint64_t size() const { return size_; }
  // Whether standard input is this very file or pipe.
  [[nodiscard]] bool is_standard_input() const;
  // Reads into the buffer; the number of bytes read, 0 at the end, nothing on error.
  std::optional<std::size_t> read(std::span<std::uint8_t> buffer);
  // The file's first bytes, up to count, fewer at its end, read ahead: the
  // reads that follow give them first. Nothing on error. Called before any
  // read, once.
  std::optional<std::span<const std::uint8_t>> peek(std::size_t count);
  // Reads up to limit bytes, fewer at the end of the file, into a buffer
  // that keeps margin bytes free before them and after them for what the
  // caller builds around them. The buffer is sized from the file's size
  // where it is known, and grows for a stream. Nothing on error.
  std::optional<Buffer> read_up_to(std::size_t limit, std::size_t margin);
  // The system's error number of the last read that failed.
  [[nodiscard]] int error() const { return error_; }
  // Whether the last read failed because what is no regular file gave more
  // bytes than any variable or group file holds (varfile::longest_file).
  [[nodiscard]] bool too_long() const { return too_long_; }

 private:
  // Reads from the file itself, past what peek read ahead.
  std::optional<std::size_t> read_more(std::span<std::uint8_t> buffer);
  InputFile(int fd, FileId id, std::uint64_t size, bool regular)
      : fd_(fd), id_(id), size_(size), regular_(regular) {}
  int fd_ = -1;
  FileId id_;
  std::uint64_t size_ = 0;   // of a regular file; 0 when unknown
  bool regular_ = true;      // a pipe, a terminal or a device may never end
  std::uint64_t given_ = 0;  // bytes read so far
  int error_ = 0;
  bool too_long_ = false;
  std::vector<std::uint8_t> ahead_;  // read by peek, not yet by read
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

// Why an output could not be written: the step that failed and the
// system's error number there (0 when the refusal is the program's own), so
// that a caller can say why.
struct Failure {
  enum class Step : std::uint8_t {
    none,
    examine,        // what stands under the path cannot be looked at
    directory,      // the path names a directory
    dangling_link,  // a symbolic link to nothing: no file is created through it
    is_input,       // the output is the input file itself
    not_writable,   // an existing file this process may not write
    changed,        // the file is no longer the one examined
    create,         // no new file or temporary file could be made
    keep,           // the file's owner, group, mode or attributes cannot be kept
    write,
    sync,
    close,
    replace,   // the finished file could not be put in place
    appeared,  // a file of that name appeared during the run, and is kept
    spool,     // the copy kept aside under $TMPDIR could not be written
    restore,   // a rewrite failed and its old content could not be written back
    replaced,  // a file rewritten in place was replaced by another during the write, and its
               // old content could not be written back
    left,      // a new file in an append-only directory failed and could not be removed
    stranded,  // the result is in place, but the file that appeared there could not be put
               // back: it stands under the temporary name (other)
    device,    // the name reaches a device, though it reads as a file's (Windows: nul.89t)
  };
  Step step = Step::none;
  int error = 0;
  std::string other = {};  // where a file of someone else's now stands (stranded)
  [[nodiscard]] bool failed() const { return step != Step::none; }
};

// Rights of a replaced file that could not be kept, and why (the system's
// error number), though the file was written: the run goes on, as cp -p
// does, and says so.
struct LostRights {
  int capabilities = 0;  // file capabilities, which only a privileged process sets
  int special_bits = 0;  // set-user-ID, set-group-ID and sticky, after an in-place write
  int flags = 0;         // file flags (chattr's), which a replacement may not take
  std::vector<std::string> flag_names;  // those flags, named as chattr names them
};

// What stands under the output path, looked at once for the whole run:
// facts only. An existing file is opened through any links by the system,
// under its rules, and its directory and name are found from the opened
// file.
class OutputTarget {
 public:
  // Looks at what stands under the path; changes nothing.
  static OutputTarget look_at(const std::string& path);

  // An existing regular file that the run would replace, so worth asking about.
  [[nodiscard]] bool replaces_file() const {
    return kind_ == Occupant::regular && !standard_output_;
  }
  // The very regular file, pipe or socket that standard output writes to;
  // a character device such as /dev/null or a terminal never is.
  [[nodiscard]] bool is_standard_output() const { return standard_output_; }
  // A refusal known before anything is asked: the output is the input
  // itself, or an existing file this process may not write.
  [[nodiscard]] Failure certain_refusal(const FileId& input) const;
  // A directory, reached through any links.
  [[nodiscard]] bool is_directory() const { return kind_ == Occupant::directory; }

 private:
  friend class OutputFile;
  enum class Occupant : std::uint8_t {
    missing,
    regular,
    directory,
    stream,
    dangling_link,
    device_alias,  // a device under a name like a file's, which no file would take
    unusable
  };

  std::string path_;      // as given
  std::string resolved_;  // the file itself, or where a new file goes
  Occupant kind_ = Occupant::unusable;
  FileId id_;
  bool writable_ = false;           // this process may write the existing file
  int access_error_ = 0;            // why it may not be written or looked at
  bool standard_output_ = false;    // the same file or pipe as standard output
  platform::TargetFacts platform_;  // what the platform's layer notes for itself
};

// Bytes kept aside whole: in memory, and beyond a megabyte in an unnamed
// file under $TMPDIR that nothing can leave behind.
class Spool {
 public:
  Spool() = default;
  Spool(Spool&& other) noexcept;
  Spool& operator=(Spool&&) = delete;
  Spool(const Spool&) = delete;
  ~Spool();

  // False, and errno says why, when the bytes cannot be kept.
  bool append(std::span<const std::uint8_t> bytes);
  // Writes everything kept, from the start, to fd at its current offset.
  bool copy_to(int fd) const;
  [[nodiscard]] std::uint64_t size() const { return size_; }

 private:
  static constexpr std::size_t memory_limit = 1024 * 1024;
  std::vector<std::uint8_t> memory_;
  int file_ = -1;
  std::uint64_t size_ = 0;
};

// Whether a name reaches standard input itself, or standard output, whatever
// it holds (on POSIX, /dev/stdin, /dev/fd/0 and their kin).
bool names_standard_input(std::string_view path);
bool names_standard_output(std::string_view path);

// The directory that large copies kept aside are written in ($TMPDIR).
std::string temporary_copy_directory();

// The path of the file name within the directory, both as given.
std::string path_in(const std::string& directory, const std::string& name);

// Whether the file system compares names without regard to case, as
// Windows and macOS do by default.
bool names_ignore_case();

class OutputFile {
 public:
  // Prepares to write the target; nothing, and failure says why, when it
  // cannot be written or replaced, or when it is the input itself.
  // standard_output is the descriptor that carries the data of a target
  // that is standard output (see console::hand_standard_output_to_data).
  static std::optional<OutputFile> create(const OutputTarget& target, const FileId& input,
                                          int standard_output, Failure& failure);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  // Removes the temporary file of an output that was not committed.
  ~OutputFile();

  bool write(std::span<const std::uint8_t> bytes);
  // Closes the output and puts it in place; false if anything failed, and
  // then nothing is left behind and an existing file holds what it held.
  bool commit();
  // What went wrong, after write or commit returned false.
  [[nodiscard]] const Failure& failure() const { return failure_; }
  // What the replaced file could not keep, after commit.
  [[nodiscard]] const LostRights& lost() const { return lost_; }

 private:
  // How the result reaches its place.
  enum class Way : std::uint8_t {
    in_place,     // a device, pipe or terminal, written as it goes
    rename_new,   // a temporary file that becomes a new file, replacing nothing
    rename_over,  // a temporary file renamed over the existing file
    rewrite,      // the existing file rewritten in place once the result is whole
    create_new,   // a new file made under its own name (an append-only directory)
  };
  // The platform's part of create: opens where the bytes go, the device or
  // pipe itself, a temporary file beside the target, or the file to rewrite.
  static std::optional<OutputFile> open_destination(const OutputTarget& target, Failure& failure);
  // Takes the open output; a temporary one is guarded against signals
  // until it is put in place or removed. Names are within directory, a
  // descriptor the output then owns (-1: full paths).
  OutputFile(int fd, int directory, std::string target, std::string temporary, Way way);
  bool fail(Failure::Step step, int error);
  // A failure of a file made under its own name: it goes if it may.
  bool fail_new(int error);
  // Commit for a file rewritten in place.
  bool rewrite();
  void discard();
  int fd_ = -1;
  int directory_ = -1;     // where target_ and temporary_ are, when not full paths
  std::string target_;     // the file that receives the result
  std::string given_;      // the output's path as given, to name what stands beside it
  std::string temporary_;  // empty when no temporary file is made beside it
  Way way_ = Way::in_place;
  FileId target_id_;   // the existing file looked at, which alone may be replaced
  int existing_ = -1;  // that file, open, to copy its rights from once the data is written
  Spool content_;      // the whole result of a rewrite, until it is written
  Failure failure_;
  LostRights lost_;
};

}  // namespace files
