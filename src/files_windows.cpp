/*
 * Opens, reads, writes and replaces files through C runtime descriptors, with Win32 handles used
 * to learn what a path stands for. An output that is no device goes to a temporary file beside its
 * target, for replace_file to move over it; a device is written directly. InputFile::open takes a
 * FileId from the opened input, and OutputFile::create compares it with what the output path
 * reaches, so the input is recognised even under another name.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "files.hpp"
#include "files_platform.hpp"
#include "interrupt.hpp"

namespace files {
namespace {

std::optional<FileId> id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0)
    return std::nullopt;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. The cast must precede
  // the shift, which would otherwise overflow 32 bits.
  return FileId{info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// Opens what stands under a path, file or directory, only to look at it.
HANDLE open_to_inspect(const std::string& path) {
  // Access 0 asks for neither reading nor writing, and CreateFileA opens a directory only with
  // FILE_FLAG_BACKUP_SEMANTICS.
  return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the file itself, through any symbolic link, so that a link
// is written through and stays a link.
std::string final_path(HANDLE handle, const std::string& path) {
  char buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  // A length beyond the buffer is the size that would have been needed, not text written, so the
  // path as given is used.
  if (length == 0 || length >= sizeof buffer) return path;
  return {buffer, length};
}

std::string directory_of(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return separator == 0 ? "\\" : path.substr(0, separator);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);  // C:NAME
  return ".";
}

}  // namespace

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
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const auto id = id_of(handle);
  LARGE_INTEGER size{};
  // Only a disk file has a size to ask for; a pipe or console reports 0, just as an empty file
  // does.
  const bool sized = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) != 0;
  return InputFile(fd, id.value_or(FileId{}),
                   sized ? static_cast<std::uint64_t>(size.QuadPart) : 0);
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
    // The mask keeps six hex digits: seed FFFFFF gives ffffff, then 001eee on the next attempt.
    // The odd step makes all 100 names differ.
    std::snprintf(suffix, sizeof suffix, "%06llx", (seed + attempt * 7919ull) & 0xFFFFFFull);
    std::string temporary = directory + "\\.mirvex-" + suffix;
    const int fd =
        _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      // Guarded only once _O_EXCL has proved the file new, so a signal cannot remove somebody
      // else's. The guard copies the path, which leaves the string free to be moved.
      interrupt::guard_temporary(temporary.c_str());
      return OutputFile(fd, target, std::move(temporary));
    }
    // Only a taken name is worth another attempt; a missing directory, say, would fail for every
    // suffix.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

namespace platform {

std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer) {
  // _read returns an int, so a request is capped at 1 GiB; callers may get less than the buffer
  // holds, and 0 at the end.
  const unsigned chunk =
      buffer.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(buffer.size());
  const int got = _read(fd, buffer.data(), chunk);
  if (got < 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const unsigned chunk =
        bytes.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(bytes.size());
    const int written = _write(fd, bytes.data(), chunk);
    // Zero counts as failure too, since the loop would otherwise never advance.
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool close_file(int fd) { return _close(fd) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  // Without the flag an existing target makes the move fail. Copying between volumes is not
  // enabled, which is why the temporary is made in the target's directory.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void remove_file(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace platform
}  // namespace files
