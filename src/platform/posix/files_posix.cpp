// The file layer on POSIX systems.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/xattr.h>
#endif
#ifdef MIRVEX_HAVE_XATTR_LIBRARIES
#include <acl/libacl.h>
#include <attr/libattr.h>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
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

std::string base_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a file in the directory under a name that nothing there has yet.
// The names need only differ, not be secret: O_EXCL opens nothing that is
// there already, not even a link. The mode goes through the umask (or the
// directory's default ACL) as for any new file.
std::optional<std::pair<int, std::string>> create_unique(int directory, mode_t mode) {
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
    std::string name = ".mirvex-";
    for (int i = 0; i < 6; ++i, bits /= letters.size()) name += letters[bits % letters.size()];
    const int fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(name)};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The directory a file goes in, opened to name files within it; -1 on error.
int open_directory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  // One that may be searched but not read still names its files.
  if (fd < 0 && errno == EACCES) return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

// A directory whose files may be added to but not renamed or removed
// (chattr +a): nothing can be replaced there, and nothing made there goes.
bool append_only(int directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  int flags = 0;
  return ioctl(directory, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
#else
  (void)directory;
  return false;
#endif
}

// A file mounted over its name (a bind mount), which no rename replaces.
bool mount_point(int directory, const std::string& name) {
#if defined(__linux__) && defined(STATX_ATTR_MOUNT_ROOT)
  struct statx st {};
  return statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st) == 0 &&
         (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#else
  (void)directory;
  (void)name;
  return false;
#endif
}

bool same_as_standard_output(const struct stat& st) {
  // Only what holds data: the same character device (/dev/null, a
  // terminal) carries the messages as well as ever.
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
  struct stat out {};
  return fstat(STDOUT_FILENO, &out) == 0 && id_of(out) == id_of(st);
}

// The path of an existing regular file, through the links the path holds,
// read link by link.
std::optional<std::string> follow_links(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISLNK(st.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t length = readlink(current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return std::nullopt;
    link.resize(static_cast<std::size_t>(length));
    current = (link.front() == '/' || current.find('/') == std::string::npos)
                  ? link
                  : directory_of(current) + '/' + link;
  }
  return std::nullopt;  // a loop
}

// The system's own name for what fd holds open, a path from the root;
// nothing where it tells none.
std::optional<std::string> system_name_of(int fd) {
#ifdef __linux__
  std::string name(PATH_MAX, '\0');
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(self.c_str(), name.data(), name.size());
  if (length > 0 && static_cast<std::size_t>(length) < name.size() && name.front() == '/') {
    name.resize(static_cast<std::size_t>(length));
    return name;
  }
#else
  (void)fd;
#endif
  return std::nullopt;
}

// Where the file that fd holds open stands: a name that leads to that very
// file (the same device and inode) without any link at its end; nothing
// when it has none (it was deleted, or is reached only through a
// descriptor). fd may be -1: the file is then found by its path alone.
std::optional<std::string> name_of_open_file(int fd, const std::string& path, const FileId& id) {
  const auto leads_there = [&id](const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && id_of(st) == id;
  };
  if (auto name = fd >= 0 ? system_name_of(fd) : std::nullopt; name && leads_there(*name))
    return name;
  if (auto followed = follow_links(path); followed && leads_there(*followed)) return followed;
  return std::nullopt;
}

// Opens a file only to look at it: neither read nor written, so that its
// mode does not matter and a watcher sees no open for writing. -1 where the
// system has no such descriptor; the file is then looked at by its path.
int open_to_look_at(const std::string& path) {
#ifdef O_PATH
  return ::open(path.c_str(), O_PATH | O_CLOEXEC);
#else
  (void)path;
  errno = ENOTSUP;
  return -1;
#endif
}

// A file that takes only appends (chattr +a), which opens for writing
// only to append to it.
bool appends_only(int fd, const std::string& path) {
#if defined(__linux__) && defined(STATX_ATTR_APPEND)
  struct statx st {};
  const int got = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &st)
                          : statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &st);
  return got == 0 && (st.stx_attributes_mask & STATX_ATTR_APPEND) != 0 &&
         (st.stx_attributes & STATX_ATTR_APPEND) != 0;
#elif defined(UF_APPEND)
  (void)fd;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_flags & (UF_APPEND | SF_APPEND)) != 0;
#else
  (void)fd;
  (void)path;
  return false;
#endif
}

// Whether this process may open the file for writing, told without doing
// so (by fd where the system can, else by path): 0, or why not.
int may_write(int fd, const std::string& path) {
#if defined(__linux__) && defined(AT_EMPTY_PATH)
  if (fd >= 0) {
    if (faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0)
      return appends_only(fd, path) ? EPERM : 0;
    // Older systems take no descriptor here.
    if (errno != EINVAL && errno != ENOSYS) return errno;
  }
#endif
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  return appends_only(-1, path) ? EPERM : 0;
}

// Opens an existing file of the target's, the very one examined.
int open_existing(int directory, const std::string& name, const FileId& id, int flags) {
  const int fd =
      ::openat(directory, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(id_of(st) == id)) {
    ::close(fd);
    errno = ESTALE;
    return -1;
  }
  return fd;
}

#ifdef __linux__
constexpr const char* capability_attribute = "security.capability";
#endif

#ifdef MIRVEX_HAVE_XATTR_LIBRARIES
// The attributes copied with the others: all that libattr copies, but the
// file capabilities, which go last.
int copied_with_the_others(const char* name, struct error_context* context) {
  if (std::string_view(name) == "security.capability") return 0;
  return attr_copy_check_permissions(name, context);
}
#endif

// Whether fd has the owner, group and mode bits (setuid, setgid and sticky
// among them) of old. A bit the system dropped without a word (setgid on a
// file of a group this user is not in) is a right not kept.
bool has_rights_of(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
      (now.st_mode & 07777) == (old.st_mode & 07777))
    return true;
  errno = EPERM;
  return false;
}

#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
// The file flags (chattr's) that a replacement keeps, named as chattr names
// them: those of a file, not those of a directory or of how its blocks are
// stored, and not append-only or immutable, which no replaced file has.
struct FlagName {
  int flag;
  const char* name;
};
constexpr FlagName kept_flags[] = {
    {FS_SECRM_FL, "secure deletion (s)"},  {FS_UNRM_FL, "undeletable (u)"},
    {FS_COMPR_FL, "compressed (c)"},       {FS_SYNC_FL, "synchronous updates (S)"},
    {FS_NODUMP_FL, "no dump (d)"},         {FS_NOATIME_FL, "no atime updates (A)"},
    {FS_NOCOMP_FL, "no compression (m)"},  {FS_JOURNAL_DATA_FL, "data journalling (j)"},
    {FS_NOTAIL_FL, "no tail-merging (t)"}, {FS_NOCOW_FL, "no copy on write (C)"},
    {FS_DAX_FL, "direct access (x)"},
};
#endif

// Gives fd, a new file, the file flags of old_fd that a replacement keeps,
// as far as the system lets this process set them; lost names the others.
void keep_flags(int old_fd, int fd, LostRights& lost) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  int old = 0;
  int now = 0;
  // A file system without flags has none to keep.
  if (ioctl(old_fd, FS_IOC_GETFLAGS, &old) != 0 || ioctl(fd, FS_IOC_GETFLAGS, &now) != 0) return;
  int kept = 0;
  for (const FlagName& each : kept_flags) kept |= each.flag;
  // Those the new file took from its directory go, unless the old had them.
  int wanted = (now & ~kept) | (old & kept);
  int error = 0;
  if (wanted != now) {
    if (ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0) {
      now = wanted;
    } else {
      // One at a time, so that each that may be set is.
      error = errno;
      for (const FlagName& each : kept_flags) {
        if ((wanted & each.flag) == (now & each.flag)) continue;
        int changed = now ^ each.flag;
        if (ioctl(fd, FS_IOC_SETFLAGS, &changed) == 0)
          now = changed;
        else
          error = errno;
      }
    }
  }
  // A file system may drop a flag without a word.
  if (int got = 0; ioctl(fd, FS_IOC_GETFLAGS, &got) == 0) now = got;
  for (const FlagName& each : kept_flags)
    if ((old & each.flag) != 0 && (now & each.flag) == 0) lost.flag_names.emplace_back(each.name);
  if (!lost.flag_names.empty()) lost.flags = error != 0 ? error : EOPNOTSUPP;
#else
  (void)old_fd;
  (void)fd;
  (void)lost;
#endif
}

}  // namespace

// The names that reach standard input or output through the system's
// descriptor files.
bool names_standard_input(std::string_view path) {
  return path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

bool names_standard_output(std::string_view path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

std::string path_in(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + '/' + name;
}

bool names_ignore_case() {
#ifdef __APPLE__
  return true;
#else
  return false;
#endif
}

OutputTarget OutputTarget::look_at(const std::string& path) {
  OutputTarget target;
  target.path_ = path;
  if (path.empty()) {
    target.access_error_ = ENOENT;  // as the system says of an empty path
    return target;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    target.access_error_ = errno;
    if (errno == ENOENT) {
      target.kind_ = Occupant::missing;  // a new file
      target.resolved_ = path;
    }
    return target;
  }
  const bool link = S_ISLNK(st.st_mode);
  // The system follows the links, under its own rules.
  if (stat(path.c_str(), &st) != 0) {
    target.access_error_ = errno;
    // A link to nothing: no file is created through it, as cp refuses to.
    if (link && errno == ENOENT) target.kind_ = Occupant::dangling_link;
    return target;
  }
  // Owner, group, mode and links are read again from the file itself when
  // it is written: only what tells it apart is kept here.
  target.id_ = id_of(st);
  if (S_ISDIR(st.st_mode)) {
    target.kind_ = Occupant::directory;
    return target;
  }
  target.standard_output_ = same_as_standard_output(st);
  if (!S_ISREG(st.st_mode)) {
    // A device, a pipe or a terminal, written where it is.
    target.kind_ = Occupant::stream;
    target.platform_.descriptor = descriptor_named(path);
    return target;
  }
  target.kind_ = Occupant::regular;
  if (target.standard_output_) return target;
  // Opened through the path as the system allows, only to be looked at
  // (nothing is opened for writing before the question is answered); then
  // named from the file that was opened.
  const int fd = open_to_look_at(path);
  if (fd < 0 && errno != ENOTSUP) {
    target.access_error_ = errno;
    return target;  // refused, and not asked about
  }
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    target.access_error_ = errno;
    target.kind_ = Occupant::unusable;
  } else {
    target.id_ = id_of(st);
    if (auto name = name_of_open_file(fd, path, target.id_)) {
      target.resolved_ = std::move(*name);
      target.access_error_ = may_write(fd, target.resolved_);
      target.writable_ = target.access_error_ == 0;
    } else {
      target.kind_ = Occupant::unusable;  // no name to put a replacement under
    }
  }
  if (fd >= 0) ::close(fd);
  return target;
}

std::optional<InputFile> InputFile::open(const std::string& path, int* error) {
  const auto refuse = [error](int number) -> std::optional<InputFile> {
    if (error != nullptr) *error = number;
    return std::nullopt;
  };
  if (path.empty()) return refuse(ENOENT);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int number = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse(number);
  }
  const bool regular = S_ISREG(st.st_mode);
  return InputFile(fd, id_of(st), regular ? static_cast<std::uint64_t>(st.st_size) : 0, regular);
}

std::optional<InputFile> InputFile::open_regular(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // A pipe opened without O_NONBLOCK would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return InputFile(fd, id_of(st), static_cast<std::uint64_t>(st.st_size), true);
}

bool InputFile::is_standard_input() const {
  struct stat in {};
  return fstat(STDIN_FILENO, &in) == 0 && id_of(in) == id_;
}

std::optional<OutputFile> OutputFile::open_destination(const OutputTarget& target,
                                                       Failure& failure) {
  using Occupant = OutputTarget::Occupant;
  using Step = Failure::Step;
  const auto refuse = [&failure](Step step, int error) -> std::optional<OutputFile> {
    failure = {step, error};
    return std::nullopt;
  };
  if (target.kind_ == Occupant::stream) {
    // A device, a pipe or a terminal cannot be replaced; it is written in place.
    int fd = ::open(target.path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    // A socket does not open by name; its descriptor is copied instead.
    if (fd < 0 && errno == ENXIO && target.platform_.descriptor >= 0)
      fd = fcntl(target.platform_.descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return refuse(Step::create, errno);
    return OutputFile(fd, -1, target.path_, {}, Way::in_place);
  }
  // Everything beside the output is made, renamed and removed through its
  // directory's descriptor, so a directory that moves takes it along.
  const int directory = open_directory(directory_of(target.resolved_));
  if (directory < 0) return refuse(Step::create, errno);
  const std::string name = base_of(target.resolved_);
  const bool adds_only = append_only(directory);
  if (target.kind_ == Occupant::missing) {
    if (adds_only) {
      // Nothing made here could be renamed or removed: the file is made
      // under its own name, only where none is.
      const int fd =
          ::openat(directory, name.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0) {
        const int error = errno;
        ::close(directory);
        return refuse(error == EEXIST ? Step::appeared : Step::create, error);
      }
      return OutputFile(fd, directory, name, {}, Way::create_new);
    }
    auto created = create_unique(directory, 0666);
    if (!created) {
      const int error = errno;
      ::close(directory);
      return refuse(Step::create, error);
    }
    return OutputFile(created->first, directory, name, std::move(created->second), Way::rename_new);
  }

  // An existing file, opened again by the name it was found under, and
  // only if it is still the file examined.
  int existing = open_existing(directory, name, target.id_, O_RDWR);
  if (existing < 0 && errno == EACCES)
    existing = open_existing(directory, name, target.id_, O_WRONLY);
  if (existing < 0) {
    const int error = errno;
    ::close(directory);
    return refuse(error == ESTALE ? Step::changed : Step::not_writable, error);
  }
  struct stat old {};
  if (fstat(existing, &old) != 0) {
    const int error = errno;
    ::close(existing);
    ::close(directory);
    return refuse(Step::examine, error);
  }
  int error = 0;
  if (!adds_only && !mount_point(directory, name)) {
    // The usual way: a new file beside the old one, renamed over it once
    // complete. It is given all that the old one has now, to learn whether
    // it can be, and again once its data is written.
    auto created = create_unique(directory, 0600);
    error = errno;
    if (created) {
      auto& [fd, temporary] = *created;
      OutputFile output(fd, directory, name, std::move(temporary), Way::rename_over);
      output.target_id_ = target.id_;
      LostRights lost;
      error = platform::keep_rights(existing, output.fd_, lost);
      if (error == 0) {
        // Flags such as no-copy-on-write are taken only by an empty file.
        keep_flags(existing, output.fd_, output.lost_);
        output.existing_ = existing;
        return output;
      }
      output.discard();        // the temporary file goes through the directory,
      output.directory_ = -1;  // which the way below keeps
    } else if (error != EACCES && error != EPERM) {
      // Not a directory closed to this user, but a failure (a full disk):
      // the run fails as any other write would.
      ::close(existing);
      ::close(directory);
      return refuse(Step::create, error);
    }
  }
  // A rename would lose something of the file, or cannot be done: the
  // result goes into the file itself. Not for a file of several names,
  // whose other names keep the old text, and only where the old text can
  // be read, to be put back if writing fails.
  const int mode = fcntl(existing, F_GETFL);
  if (old.st_nlink > 1 || mode < 0 || (mode & O_ACCMODE) != O_RDWR) {
    ::close(existing);
    ::close(directory);
    return refuse(Step::keep, error != 0 ? error : EPERM);
  }
  fcntl(existing, F_SETFL, mode & ~O_NONBLOCK);
  OutputFile output(existing, directory, name, {}, Way::rewrite);
  output.target_id_ = target.id_;
  return output;
}

namespace platform {

int keep_rights(int old_fd, int fd, LostRights& lost) {
  struct stat old {};
  if (fstat(old_fd, &old) != 0) return errno;
  // The owner first: a change of owner clears the special bits and the
  // capabilities, which come after it.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return errno;
#ifdef MIRVEX_HAVE_XATTR_LIBRARIES
  // The ACL: setting it sets the permission bits, and the mode set after
  // it adds the special bits, with its group bits the ACL's mask.
  if (perm_copy_fd("", old_fd, "", fd, nullptr) != 0) return errno;
  // user., security. and trusted. attributes, as far as this process may
  // read them; those that the system keeps itself are left to it.
  if (attr_copy_fd("", old_fd, "", fd, copied_with_the_others, nullptr) != 0) return errno;
#endif
#ifdef __linux__
  // The capabilities last of the attributes. One that this process may not
  // give (only a privileged one may) is lost, as with cp -p, and told.
  std::vector<char> capability(64);
  const ssize_t size =
      fgetxattr(old_fd, capability_attribute, capability.data(), capability.size());
  if (size > 0 && fsetxattr(fd, capability_attribute, capability.data(),
                            static_cast<std::size_t>(size), 0) != 0)
    lost.capabilities = errno;
#else
  (void)lost;
#endif
  if (fchmod(fd, old.st_mode & 07777) != 0) return errno;
  return has_rights_of(fd, old) ? 0 : errno;
}

Rights rights_of(int fd) {
  Rights rights;
  struct stat st {};
  if (fstat(fd, &st) == 0) rights.mode = st.st_mode & 07777;
#ifdef __linux__
  std::vector<std::uint8_t> capability(64);
  const ssize_t size = fgetxattr(fd, capability_attribute, capability.data(), capability.size());
  if (size > 0) {
    capability.resize(static_cast<std::size_t>(size));
    rights.capability = std::move(capability);
  }
#endif
  return rights;
}

void put_rights_back(int fd, const Rights& rights, LostRights& lost) {
  // The write cleared what the system clears on a write, where this
  // process has not the privilege to keep it.
#ifdef __linux__
  if (!rights.capability.empty() && fsetxattr(fd, capability_attribute, rights.capability.data(),
                                              rights.capability.size(), 0) != 0)
    lost.capabilities = errno;
#endif
  struct stat now {};
  if (fstat(fd, &now) != 0 || (now.st_mode & 07777) == rights.mode) return;
  if (fchmod(fd, static_cast<mode_t>(rights.mode)) != 0) {
    lost.special_bits = errno;
  } else if (fstat(fd, &now) == 0 && (now.st_mode & 07777) != rights.mode) {
    lost.special_bits = EPERM;  // dropped by the system without a word
  }
}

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

namespace {

bool is_file(int directory, const std::string& name, const FileId& id) {
  struct stat st {};
  return fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && id_of(st) == id;
}

bool is_missing(int directory, const std::string& name) {
  struct stat st {};
  return fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

int replace_file(int directory, const std::string& from, const std::string& to,
                 const FileId& expected, bool& stranded) {
  stranded = false;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  // The two names trade files at once; what comes out must be the file
  // looked at, or it goes back where it was and is kept.
  if (renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_EXCHANGE) == 0) {
    if (is_file(directory, from, expected)) {
      ::unlinkat(directory, from.c_str(), 0);
      return 0;
    }
    // Should the exchange not be undone, the other file stands under the
    // temporary name, where nothing may remove it.
    if (renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_EXCHANGE) != 0) {
      stranded = true;
      return errno;
    }
    return EEXIST;
  }
  const int error = errno;
  // The file looked at is gone: nothing is left to keep.
  if (error == ENOENT && !is_missing(directory, from)) return place_new_file(directory, from, to);
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
#endif
  // No exchange on this system or file system: the file is looked at right
  // before the rename, which leaves a window of a few instructions.
  if (is_missing(directory, to)) return place_new_file(directory, from, to);
  if (!is_file(directory, to, expected)) return EEXIST;
  return ::renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

int place_new_file(int directory, const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // A second name, which link gives only where nothing is; then the first goes.
  if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) == 0) {
    ::unlinkat(directory, from.c_str(), 0);
    return 0;
  }
  if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)) return errno;
  // A file system without links: a last look, then the rename.
  if (!is_missing(directory, to)) return EEXIST;
  return ::renameat(directory, from.c_str(), directory, to.c_str()) == 0 ? 0 : errno;
}

std::string name_beside(int directory, const std::string& given, const std::string& name) {
  const auto join = [&name](const std::string& where) {
    if (where == ".") return name;
    return (where.back() == '/' ? where : where + '/') + name;
  };
  const std::string named = directory_of(given);
  struct stat here {};
  struct stat there {};
  if (fstat(directory, &here) == 0 && stat(named.c_str(), &there) == 0 &&
      id_of(here) == id_of(there))
    return join(named);
  if (const auto path = system_name_of(directory)) return join(*path);
  return join(named);
}

bool remove_file(int directory, const std::string& name) {
  return ::unlinkat(directory, name.c_str(), 0) == 0;
}

bool names_file(int directory, const std::string& name, const FileId& id) {
  return is_file(directory, name, id);
}

std::string unnamed_file_directory() {
  const char* variable = std::getenv("TMPDIR");
  return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

int unnamed_file() {
  const std::string directory = unnamed_file_directory();
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = directory + "/.mirvex-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

bool rewind(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

bool truncate_file(int fd, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    errno = EFBIG;
    return false;
  }
  while (ftruncate(fd, static_cast<off_t>(size)) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool sync_file(int fd) {
  while (fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace platform
}  // namespace files
