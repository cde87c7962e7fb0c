// The file layer of the page: the directory in memory that the run sees as
// its current directory. It answers as the POSIX layer does, down to the
// error numbers, for the same names in a directory that holds only the
// same files; there are no links, devices, permissions or other
// directories, and a name in another directory fails as in one that is
// not there.
#include <cerrno>
#include <string_view>
#include <utility>

#include "files.hpp"
#include "files_platform.hpp"
#include "machine_wasm.hpp"

namespace files {
namespace {

constexpr std::uint64_t device = 1;

FileId id_of(const machine::File& file) { return {device, file.inode}; }

std::shared_ptr<machine::File> find(std::string_view name) {
  auto& directory = machine::instance().directory;
  const auto entry = directory.find(name);
  return entry == directory.end() ? nullptr : entry->second;
}

machine::Descriptor* descriptor(int fd) {
  auto& descriptors = machine::instance().descriptors;
  const auto open = descriptors.find(fd);
  if (open != descriptors.end()) return &open->second;
  errno = EBADF;
  return nullptr;
}

}  // namespace

// The page's directory holds only the run's files: no name reaches
// standard input or output.
bool names_standard_input(std::string_view) { return false; }

bool names_standard_output(std::string_view) { return false; }

std::string path_in(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + '/' + name;
}

// The page's files are saved where its users keep them: mostly on
// Windows, macOS and phones, whose file systems ignore case.
bool names_ignore_case() { return true; }

OutputTarget OutputTarget::look_at(const std::string& path) {
  using machine::Place;
  OutputTarget target;
  target.path_ = path;
  if (path.empty()) {
    target.access_error_ = ENOENT;  // as the system says of an empty path
    return target;
  }
  const Place place = machine::resolve(path);
  switch (place.kind) {
    case Place::Leads::elsewhere:
      // Not there, as a file in a directory that is not there: creating it fails.
      target.kind_ = Occupant::missing;
      target.resolved_ = path;
      target.access_error_ = ENOENT;
      break;
    case Place::Leads::through_file: target.access_error_ = ENOTDIR; break;
    case Place::Leads::directory: target.kind_ = Occupant::directory; break;
    case Place::Leads::name:
      target.resolved_ = place.name;
      if (const auto file = find(place.name)) {
        target.kind_ = Occupant::regular;
        target.id_ = id_of(*file);
        target.writable_ = true;
      } else {
        target.kind_ = Occupant::missing;
        target.access_error_ = ENOENT;
      }
      break;
  }
  return target;
}

std::optional<InputFile> InputFile::open(const std::string& path, int* error) {
  using machine::Place;
  const Place place = machine::resolve(path);
  auto file = place.kind == Place::Leads::name ? find(place.name) : nullptr;
  if (!file) {
    if (error != nullptr)
      *error = place.kind == Place::Leads::directory      ? EISDIR
               : place.kind == Place::Leads::through_file ? ENOTDIR
                                                          : ENOENT;
    return std::nullopt;
  }
  const FileId id = id_of(*file);
  const std::uint64_t size = file->bytes.size();
  return InputFile(machine::instance().open(std::move(file)), id, size, true);
}

// Every file of the directory is a regular one.
std::optional<InputFile> InputFile::open_regular(const std::string& path) { return open(path); }

// Standard input is the keys, never a file of the directory.
bool InputFile::is_standard_input() const { return false; }

std::optional<OutputFile> OutputFile::open_destination(const OutputTarget& target,
                                                       Failure& failure) {
  using Occupant = OutputTarget::Occupant;
  // The output is made under a name of its own and renamed into place once
  // complete, as on disk, so a failed run leaves the directory as it was.
  if (machine::resolve(target.resolved_).kind != machine::Place::Leads::name) {
    failure = {Failure::Step::create, ENOENT};
    return std::nullopt;
  }
  machine::Machine& machine = machine::instance();
  std::string temporary;
  for (std::uint64_t n = 0; temporary.empty() || machine.directory.contains(temporary); ++n)
    temporary = ".mirvex-" + std::to_string(n);
  auto file = machine.new_file();
  machine.directory.emplace(temporary, file);
  return OutputFile(machine.open(std::move(file)), -1, target.resolved_, std::move(temporary),
                    target.kind_ == Occupant::regular ? Way::rename_over : Way::rename_new);
}

namespace platform {

std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer) {
  machine::Descriptor* open = descriptor(fd);
  if (open == nullptr) return std::nullopt;
  const std::vector<std::uint8_t>& bytes = open->file->bytes;
  const std::size_t count =
      std::min(buffer.size(), bytes.size() - std::min(bytes.size(), open->offset));
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->offset), count, buffer.begin());
  open->offset += count;
  return count;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  machine::Descriptor* open = descriptor(fd);
  if (open == nullptr) return false;
  std::vector<std::uint8_t>& file = open->file->bytes;
  if (file.size() < open->offset + bytes.size()) file.resize(open->offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(open->offset));
  open->offset += bytes.size();
  return true;
}

bool close_file(int fd) {
  if (machine::instance().descriptors.erase(fd) == 1) return true;
  errno = EBADF;
  return false;
}

namespace {

int move_file(const std::string& from, const std::string& to) {
  auto& directory = machine::instance().directory;
  const auto entry = directory.find(from);
  if (entry == directory.end()) return ENOENT;
  auto file = std::move(entry->second);
  directory.erase(entry);
  directory.insert_or_assign(to, std::move(file));
  machine::instance().output = to;
  return 0;
}

}  // namespace

// One run at a time has the directory: nothing else can change it.
int replace_file(int /*directory*/, const std::string& from, const std::string& to,
                 const FileId& /*expected*/, bool& /*stranded*/) {
  return move_file(from, to);
}

std::string name_beside(int /*directory*/, const std::string& /*given*/, const std::string& name) {
  return name;
}

int place_new_file(int /*directory*/, const std::string& from, const std::string& to) {
  if (machine::instance().directory.contains(to)) return EEXIST;
  return move_file(from, to);
}

bool remove_file(int /*directory*/, const std::string& path) {
  return machine::instance().directory.erase(path) == 1;
}

bool names_file(int /*directory*/, const std::string& /*path*/, const FileId& /*id*/) {
  return true;
}

int keep_rights(int /*old_fd*/, int /*fd*/, LostRights& /*lost*/) { return 0; }
Rights rights_of(int /*fd*/) { return {}; }
void put_rights_back(int /*fd*/, const Rights& /*rights*/, LostRights& /*lost*/) {}
std::string unnamed_file_directory() { return "/tmp"; }

int unnamed_file() {
  machine::Machine& machine = machine::instance();
  return machine.open(machine.new_file());
}

bool rewind(int fd) {
  machine::Descriptor* open = descriptor(fd);
  if (open != nullptr) open->offset = 0;
  return open != nullptr;
}

bool truncate_file(int fd, std::uint64_t size) {
  machine::Descriptor* open = descriptor(fd);
  if (open != nullptr) open->file->bytes.resize(static_cast<std::size_t>(size));
  return open != nullptr;
}

// Memory holds what it was given at once.
bool sync_file(int fd) { return descriptor(fd) != nullptr; }

}  // namespace platform
}  // namespace files
