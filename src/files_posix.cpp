// The file layer on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "files.hpp"
#include "files_platform.hpp"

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

// The descriptor that a path such as /dev/fd/3 or /proc/self/fd/3 names, or -1.
int descriptor_named(std::string_view path) {
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error == std::errc{} && end == digits.data() + digits.size()) return fd;
  }
  return -1;
}

// Creates a file under a name that nothing in the directory has yet. The
// names need only differ, not be secret: O_EXCL opens nothing that is there
// already, not even a link. The mode goes through the umask (or the
// directory's default ACL) as for any new file.
std::optional<std::pair<int, std::string>> create_unique(const std::string& directory,
                                                         mode_t mode) {
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The clock and the address of the stack, which differ from run to run.
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&directory));
  for (int attempt = 0; attempt < 100; ++attempt) {
    // splitmix64: every bit of the state stirs every letter.
    state += 0x9E3779B97F4A7C15u;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    std::string name = directory + "/.mirvex-";
    for (int i = 0; i < 6; ++i, bits /= letters.size()) name += letters[bits % letters.size()];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(name)};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Keeps standard output for the data and sends what is printed on it to
// standard error from now on; false when that cannot be done.
bool hand_standard_output_to_data(int& data) {
  std::fflush(stdout);
  data = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (data < 0) return false;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) return true;
  // No standard error: the messages are dropped, and never reach the data.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0 && dup2(null, STDOUT_FILENO) >= 0) {
    ::close(null);
    return true;
  }
  if (null >= 0) ::close(null);
  ::close(std::exchange(data, -1));
  return false;
}

}  // namespace

OutputTarget OutputTarget::examine(const std::string& path) {
  OutputTarget target;
  target.path_ = path;
  target.error_ = ENOENT;
  if (path.empty()) return target;

  // Follows symbolic links to the file they name, so that writing through a
  // link replaces its target and keeps the link. One lstat when there is
  // no link.
  std::string current = path;
  std::string previous;
  bool kernel_link = false;  // a link such as /proc/self/fd/1 to a pipe, whose text is no path
  struct stat st {};
  for (int hops = 0;; ++hops) {
    if (hops == 40) {
      target.error_ = ELOOP;
      return target;
    }
    if (lstat(current.c_str(), &st) != 0) {
      target.error_ = errno;
      if (errno != ENOENT) return target;
      if (hops == 0 || stat(path.c_str(), &st) != 0) {
        // Nothing there yet, perhaps at the end of a link: a new file.
        target.kind_ = Kind::missing;
        target.resolved_ = std::move(current);
        return target;
      }
      kernel_link = true;
      target.descriptor_ = descriptor_named(previous);
      current = path;
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
      target.error_ = length < 0 ? errno : ENAMETOOLONG;
      return target;
    }
    link.resize(static_cast<std::size_t>(length));
    std::string next = (link.front() == '/' || current.find('/') == std::string::npos)
                           ? link
                           : directory_of(current) + '/' + link;
    previous = std::exchange(current, std::move(next));
  }

  target.error_ = 0;
  target.resolved_ = std::move(current);
  target.id_ = id_of(st);
  target.mode_ = st.st_mode;
  target.owner_ = st.st_uid;
  target.group_ = st.st_gid;
  if (S_ISDIR(st.st_mode)) {
    target.kind_ = Kind::directory;
    return target;
  }
  target.kind_ = S_ISREG(st.st_mode) ? Kind::regular : Kind::other;
  struct stat out {};
  if (fstat(STDOUT_FILENO, &out) == 0 && id_of(out) == target.id_) {
    if (!hand_standard_output_to_data(target.standard_output_)) {
      target.kind_ = Kind::unusable;
      target.error_ = errno;
    }
    return target;
  }
  // A regular file reached through a kernel link has no name to put a
  // replacement beside (it may be deleted).
  if (kernel_link && target.kind_ == Kind::regular) target.kind_ = Kind::unusable;
  return target;
}

std::optional<InputFile> InputFile::open(const std::string& path, FileProblem* why) {
  const auto refuse = [&](int error) -> std::optional<InputFile> {
    if (why != nullptr) *why = {FileProblem::Kind::cannot_read, path, error};
    return std::nullopt;
  };
  if (path.empty()) return refuse(ENOENT);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse(error);
  }
  const auto size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return InputFile(fd, id_of(st), size);
}

std::optional<OutputFile> OutputFile::create_here(OutputTarget& target, FileProblem& why) {
  using Kind = OutputTarget::Kind;
  const auto refuse = [&why](FileProblem::Kind kind) -> std::optional<OutputFile> {
    why.kind = kind;
    why.error = errno;
    return std::nullopt;
  };
  if (target.kind_ == Kind::other) {
    // A device, a pipe or a terminal cannot be replaced; it is written in place.
    int fd = ::open(target.path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    // A socket does not open by name; its descriptor is copied instead.
    if (fd < 0 && errno == ENXIO && target.descriptor_ >= 0)
      fd = fcntl(target.descriptor_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return refuse(FileProblem::Kind::cannot_write);
    return OutputFile(fd, target.path_, {});
  }

  const bool replacing = target.kind_ == Kind::regular;
  if (replacing) {
    // Renaming over a file needs only the right to write its directory:
    // this process must also be allowed to write the file itself.
    const int fd = ::open(target.resolved_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(FileProblem::Kind::cannot_replace);
    ::close(fd);
  }
  const auto made_as =
      replacing ? FileProblem::Kind::cannot_replace : FileProblem::Kind::cannot_write;
  auto created = create_unique(directory_of(target.resolved_), replacing ? 0600 : 0666);
  if (!created) return refuse(made_as);
  auto& [fd, temporary] = *created;
  OutputFile output(fd, target.resolved_, std::move(temporary));
  // The replacement keeps the owner, the group and the permission bits; a
  // file that would change hands is not replaced.
  if (replacing && (fchown(fd, target.owner_, target.group_) != 0 ||
                    fchmod(fd, static_cast<mode_t>(target.mode_ & 07777)) != 0))
    return refuse(made_as);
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
