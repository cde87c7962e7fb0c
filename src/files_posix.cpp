#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "files.hpp"
#include "files_platform.hpp"
#include "interrupt.hpp"

namespace files {
namespace {

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links to the file they name, so that writing through a
// link replaces its target and keeps the link. Nothing on a loop.
std::optional<std::string> resolve_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return std::nullopt;
    link.resize(static_cast<std::size_t>(length));
    path = (link.front() == '/' || path.find('/') == std::string::npos)
               ? link
               : directory_of(path) + '/' + link;
  }
  return std::nullopt;
}

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

bool output_exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::optional<InputFile> InputFile::open(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return InputFile(fd, id_of(st), size);
}

std::optional<OutputFile> OutputFile::create(const std::string& path, const FileId& input) {
  if (path.empty()) return std::nullopt;
  const auto target = resolve_links(path);
  if (!target) return std::nullopt;

  struct stat st {};
  const bool exists = stat(target->c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return std::nullopt;
  if (exists && id_of(st) == input) return std::nullopt;  // would destroy the input

  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a pipe or a terminal cannot be replaced; it is written in place.
    const int fd = ::open(target->c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return OutputFile(fd, *target, {});
  }

  std::string temporary = directory_of(*target) + "/.mirvex-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  interrupt::guard_temporary(temporary.c_str());
  OutputFile output(fd, *target, std::move(temporary));
  if (exists) {
    // The replacement keeps the owner (where allowed) and the permission bits.
    [[maybe_unused]] const int ignored = fchown(fd, st.st_uid, st.st_gid);
    if (fchmod(fd, st.st_mode & 07777) != 0) return std::nullopt;
  } else if (fchmod(fd, new_file_mode()) != 0) {
    return std::nullopt;
  }
  return output;
}

namespace platform {

std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool close_file(int fd) { return ::close(fd) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace platform
}  // namespace files
