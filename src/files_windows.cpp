#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "files.hpp"
#include "interrupt.hpp"

namespace files {
namespace {

std::optional<FileId> id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0)
    return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// Opens what stands under a path, file or directory, only to look at it.
HANDLE open_to_inspect(const std::string& path) {
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the file itself, through any symbolic link, so that a link
// is written through and stays a link.
std::string final_path(HANDLE handle, const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= sizeof buffer) return path;
  return {buffer, length};
}

std::string directory_of(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return separator == 0 ? "\\" : path.substr(0, separator);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);  // C:NAME
  return ".";
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const unsigned chunk =
        bytes.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(bytes.size());
    const int written = _write(fd, bytes.data(), chunk);
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool input_readable(const std::string& path) { return InputFile::open(path).has_value(); }

bool output_exists(const std::string& path) {
  if (path.empty()) return false;
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Devices such as NUL have no attributes but open.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

std::optional<InputFile> InputFile::open(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);  // fails on a directory
  if (fd < 0) return std::nullopt;
  const auto id = id_of(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  return InputFile(fd, id.value_or(FileId{}));
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_) {}

InputFile::~InputFile() {
  if (fd_ >= 0) _close(fd_);
}

std::optional<std::size_t> InputFile::read(std::span<std::uint8_t> buffer) {
  const unsigned chunk =
      buffer.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(buffer.size());
  const int got = _read(fd_, buffer.data(), chunk);
  if (got < 0) return std::nullopt;
  return static_cast<std::size_t>(got);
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

std::optional<OutputFile> OutputFile::create(const std::string& path, const FileId& input) {
  if (path.empty()) return std::nullopt;
  std::string target = path;
  const HANDLE existing = open_to_inspect(path);
  if (existing != INVALID_HANDLE_VALUE) {
    const auto id = id_of(existing);
    const DWORD type = GetFileType(existing);
    if (type == FILE_TYPE_DISK) target = final_path(existing, path);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool directory = GetFileInformationByHandle(existing, &info) != 0 &&
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(existing);
    if (directory || (id && *id == input)) return std::nullopt;  // would destroy the input
    if (type != FILE_TYPE_DISK) {
      // A device such as NUL or CON cannot be replaced; it is written in place.
      const int fd = _open(path.c_str(), _O_WRONLY | _O_BINARY);
      if (fd < 0) return std::nullopt;
      return OutputFile(fd, path, {});
    }
  }

  const std::string directory = directory_of(target);
  const unsigned long long seed = GetTickCount64() ^ (GetCurrentProcessId() * 2654435761ull);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%06llx", (seed + attempt * 7919ull) & 0xFFFFFFull);
    std::string temporary = directory + "\\.mirvex-" + suffix;
    const int fd =
        _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      interrupt::guard_temporary(temporary.c_str());
      return OutputFile(fd, target, std::move(temporary));
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) _close(std::exchange(fd_, -1));
  if (!temporary_.empty()) {
    DeleteFileA(temporary_.c_str());
    temporary_.clear();
    interrupt::release_temporary();
  }
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  return fd_ >= 0 && write_all(fd_, bytes);
}

bool OutputFile::commit() {
  if (fd_ < 0) return false;
  if (_close(std::exchange(fd_, -1)) != 0) {
    discard();
    return false;
  }
  if (temporary_.empty()) return true;
  if (MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    discard();
    return false;
  }
  temporary_.clear();
  interrupt::release_temporary();
  return true;
}

}  // namespace files
