// The file layer on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "devices.hpp"
#include "files.hpp"
#include "files_platform.hpp"
#include "windows_text.hpp"

namespace files {
namespace {

using windows_text::narrow;
using windows_text::widen;

std::optional<FileId> id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &info) == 0)
    return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// Opens what stands under a path, file or directory, only to look at it.
HANDLE open_to_inspect(const std::string& path) {
  return CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the file itself, through any symbolic link, so that a link
// is written through and stays a link.
std::string final_path(HANDLE handle, const std::string& path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH * 4) return path;
  return narrow({buffer, length});
}

std::string directory_of(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return separator == 0 ? "\\" : path.substr(0, separator);
  return ".";
}

// The absolute path: C:NAME lies in drive C's current directory, not in its
// root, and the temporary file must go beside the file it replaces.
std::string full_path(const std::string& path) {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(widen(path).c_str(), MAX_PATH * 4, buffer, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return path;
  return narrow({buffer, length});
}

// Creates a new file whose name is stem and a few random characters,
// adding flags to the opening; stem becomes the name. -1, and errno says
// why, when none can be made.
int create_unique(std::string& stem, int flags) {
  const unsigned long long seed = GetTickCount64() ^ (GetCurrentProcessId() * 2654435761ull);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%06llx", (seed + attempt * 7919ull) & 0xFFFFFFull);
    const std::string name = stem + suffix;
    const int fd =
        _wopen(widen(name).c_str(), flags | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      stem = name;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// The Windows error of a failed call as the errno value that the file
// layer reports.
int error_number(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

// Windows has no names such as /dev/stdin: standard input is told by the
// file itself (InputFile::is_standard_input).
bool names_standard_input(std::string_view) { return false; }

bool names_standard_output(std::string_view) { return false; }

std::string path_in(const std::string& directory, const std::string& name) {
  // "C:" is the current directory of drive C, not its root.
  if (directory.ends_with('\\') || directory.ends_with('/') || directory.ends_with(':'))
    return directory + name;
  return directory + '\\' + name;
}

bool names_ignore_case() { return true; }

OutputTarget OutputTarget::look_at(const std::string& path) {
  OutputTarget target;
  target.path_ = path;
  if (path.empty()) {
    target.access_error_ = ENOENT;  // as the system says of an empty path
    return target;
  }
  // A name like a file's that reaches a device (nul.89t, con.) would pour
  // the text into the device and leave no file: it is refused before
  // anything is opened. The device's own name (NUL) is written in place.
  if (devices::device_behind_file_name(path)) {
    target.kind_ = Occupant::device_alias;
    return target;
  }
  const HANDLE existing = open_to_inspect(path);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      target.kind_ = Occupant::missing;
      target.resolved_ = full_path(path);
    }
    return target;
  }
  const auto id = id_of(existing);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool described = GetFileInformationByHandle(existing, &info) != 0;
  if (GetFileType(existing) == FILE_TYPE_DISK) {
    target.resolved_ = final_path(existing, full_path(path));
    target.kind_ = described && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                       ? Occupant::directory
                       : Occupant::regular;
  } else {
    target.kind_ = Occupant::stream;
  }
  const DWORD type = GetFileType(existing);
  CloseHandle(existing);
  target.id_ = id.value_or(FileId{});
  target.platform_.attributes = described ? info.dwFileAttributes : 0;
  // A read-only file is not replaced, nor one this process may not write.
  if (target.kind_ == Occupant::regular) {
    const HANDLE writable = CreateFileW(widen(target.resolved_).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    target.writable_ = (target.platform_.attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
                       writable != INVALID_HANDLE_VALUE;
    if (writable != INVALID_HANDLE_VALUE) CloseHandle(writable);
    if (!target.writable_) target.access_error_ = EACCES;
  }
  // Only a file or a pipe carries the data; the console never does.
  const auto out = id_of(GetStdHandle(STD_OUTPUT_HANDLE));
  target.standard_output_ =
      id && out && *id == *out && (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE);
  return target;
}

std::optional<InputFile> InputFile::open(const std::string& path, int* error) {
  // _wopen fails on a directory.
  const int fd = path.empty() ? -1 : _wopen(widen(path).c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    if (error != nullptr) *error = path.empty() ? ENOENT : errno;
    return std::nullopt;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const auto id = id_of(handle);
  // A pipe or the console may never end; a file on a disk is read to its end.
  const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
  LARGE_INTEGER size{};
  const bool sized = on_disk && GetFileSizeEx(handle, &size) != 0;
  return InputFile(fd, id.value_or(FileId{}), sized ? static_cast<std::uint64_t>(size.QuadPart) : 0,
                   on_disk);
}

std::optional<InputFile> InputFile::open_regular(const std::string& path) {
  // Opening CON or NUL does not wait, but reading CON would.
  auto input = open(path);
  if (input && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(input->fd_))) != FILE_TYPE_DISK)
    return std::nullopt;
  return input;
}

bool InputFile::is_standard_input() const {
  const auto in = id_of(GetStdHandle(STD_INPUT_HANDLE));
  return in && !(id_ == FileId{}) && *in == id_;
}

std::optional<OutputFile> OutputFile::open_destination(const OutputTarget& target,
                                                       Failure& failure) {
  using Occupant = OutputTarget::Occupant;
  if (target.kind_ == Occupant::stream) {
    // A device such as NUL or CON cannot be replaced; it is written in place.
    const int fd = _wopen(widen(target.path_).c_str(), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      failure = {Failure::Step::create, errno};
      return std::nullopt;
    }
    return OutputFile(fd, -1, target.path_, {}, Way::in_place);
  }
  const Way way = target.kind_ == Occupant::regular ? Way::rename_over : Way::rename_new;

  std::string temporary = directory_of(target.resolved_) + "\\.mirvex-";
  const int fd = create_unique(temporary, _O_WRONLY);
  if (fd >= 0) {
    OutputFile output(fd, -1, target.resolved_, std::move(temporary), way);
    output.target_id_ = target.id_;
    return output;
  }
  failure = {Failure::Step::create, errno};
  return std::nullopt;
}

namespace platform {

std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer) {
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
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool close_file(int fd) { return _close(fd) == 0; }

int place_new_file(int /*directory*/, const std::string& from, const std::string& to) {
  // Put in place only where none stands, so a file that appeared meanwhile is kept.
  if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0) != 0) return 0;
  return error_number(GetLastError());
}

int replace_file(int directory, const std::string& from, const std::string& to,
                 const FileId& expected, bool& /*stranded*/) {
  // Only the file looked at is replaced: the best check Windows offers is a
  // look right before ReplaceFileW, which leaves a short window.
  const HANDLE now = open_to_inspect(to);
  if (now == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return place_new_file(directory, from, to);
  } else {
    const auto id = id_of(now);
    CloseHandle(now);
    if (id && !(*id == expected)) return EEXIST;
  }
  // The file that was there is replaced as a whole; it keeps its
  // attributes, security and alternate streams.
  if (ReplaceFileW(widen(to).c_str(), widen(from).c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr) != 0)
    return 0;
  const DWORD error = GetLastError();
  // Gone meanwhile: nothing is left to keep, and one that appears now is kept.
  if (error == ERROR_FILE_NOT_FOUND) return place_new_file(directory, from, to);
  return error_number(error);
}

// Files beside an output are named by their full paths.
std::string name_beside(int /*directory*/, const std::string& /*given*/, const std::string& path) {
  return path;
}

bool remove_file(int /*directory*/, const std::string& path) {
  return DeleteFileW(widen(path).c_str()) != 0;
}

bool names_file(int /*directory*/, const std::string& path, const FileId& id) {
  const HANDLE handle = open_to_inspect(path);
  const auto found = id_of(handle);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found && *found == id;
}

// ReplaceFileW keeps what the replaced file had.
int keep_rights(int /*old_fd*/, int /*fd*/, LostRights& /*lost*/) { return 0; }
Rights rights_of(int /*fd*/) { return {}; }
void put_rights_back(int /*fd*/, const Rights& /*rights*/, LostRights& /*lost*/) {}

std::string unnamed_file_directory() {
  wchar_t directory[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) return {};
  return narrow({directory, length});
}

// Under the user's temporary directory (TMP or TEMP); the system removes it
// when its last handle closes, however the program ends.
int unnamed_file() {
  const std::string directory = unnamed_file_directory();
  if (directory.empty()) return -1;
  std::string stem = directory + "mirvex-";
  return create_unique(stem, _O_RDWR | _O_TEMPORARY | _O_NOINHERIT);
}

bool rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

bool truncate_file(int fd, std::uint64_t size) {
  return _chsize_s(fd, static_cast<long long>(size)) == 0;
}

bool sync_file(int fd) { return _commit(fd) == 0; }

}  // namespace platform
}  // namespace files
