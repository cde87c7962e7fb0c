// The file layer of the page: the directory in memory that the run sees as
// its current directory. It answers as the POSIX layer does for the same
// names in a directory that holds only the same files; there are no links,
// devices, permissions or other directories.
#include <string_view>
#include <utility>

#include "files.hpp"
#include "files_platform.hpp"
#include "machine_wasm.hpp"

namespace machine {

std::shared_ptr<File> Machine::new_file() {
  auto file = std::make_shared<File>();
  file->inode = next_inode++;
  return file;
}

int Machine::open(std::shared_ptr<File> file) {
  const int fd = next_descriptor++;
  descriptors.emplace(fd, Descriptor{std::move(file), 0});
  return fd;
}

Machine& instance() {
  static Machine machine;
  return machine;
}

Place resolve(std::string_view path) {
  // Only the one directory exists: an absolute path leads nowhere.
  if (path.empty() || path.front() == '/') return {};
  const bool trailing_slash = path.back() == '/';
  std::string_view last;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;                   // a doubled slash
    if (!last.empty() && last != ".") return {};  // inside another directory
    last = part;
  }
  if (last == "." || last == "..") return {Place::Kind::directory, {}};
  if (trailing_slash) return {};  // a file is no directory
  return {Place::Kind::name, last};
}

}  // namespace machine

namespace files {
namespace {

constexpr std::uint64_t device = 1;

FileId id_of(const machine::File& file) { return {device, file.inode}; }

std::shared_ptr<machine::File> find(std::string_view name) {
  auto& directory = machine::instance().directory;
  const auto entry = directory.find(name);
  return entry == directory.end() ? nullptr : entry->second;
}

}  // namespace

OutputTarget OutputTarget::examine(const std::string& path) {
  OutputTarget target;
  target.path_ = path;
  const machine::Place place = machine::resolve(path);
  switch (place.kind) {
    case machine::Place::Kind::nowhere: break;
    case machine::Place::Kind::directory: target.kind_ = Kind::directory; break;
    case machine::Place::Kind::name:
      target.resolved_ = place.name;
      if (const auto file = find(place.name)) {
        target.kind_ = Kind::regular;
        target.id_ = id_of(*file);
      } else {
        target.kind_ = Kind::missing;
      }
      break;
  }
  return target;
}

std::optional<InputFile> InputFile::open(const std::string& path) {
  const machine::Place place = machine::resolve(path);
  if (place.kind != machine::Place::Kind::name) return std::nullopt;
  auto file = find(place.name);
  if (!file) return std::nullopt;
  const FileId id = id_of(*file);
  const std::uint64_t size = file->bytes.size();
  return InputFile(machine::instance().open(std::move(file)), id, size);
}

std::optional<OutputFile> OutputFile::create_here(OutputTarget& target) {
  // The output is made under a name of its own and renamed into place once
  // complete, as on disk, so a failed run leaves the directory as it was.
  machine::Machine& machine = machine::instance();
  std::string temporary;
  for (std::uint64_t n = 0; temporary.empty() || machine.directory.contains(temporary); ++n)
    temporary = ".mirvex-" + std::to_string(n);
  auto file = machine.new_file();
  machine.directory.emplace(temporary, file);
  return OutputFile(machine.open(std::move(file)), target.resolved_, std::move(temporary));
}

namespace platform {

std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer) {
  auto& descriptors = machine::instance().descriptors;
  const auto open = descriptors.find(fd);
  if (open == descriptors.end()) return std::nullopt;
  machine::Descriptor& descriptor = open->second;
  const std::vector<std::uint8_t>& bytes = descriptor.file->bytes;
  const std::size_t count =
      std::min(buffer.size(), bytes.size() - std::min(bytes.size(), descriptor.offset));
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(descriptor.offset), count,
              buffer.begin());
  descriptor.offset += count;
  return count;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  auto& descriptors = machine::instance().descriptors;
  const auto open = descriptors.find(fd);
  if (open == descriptors.end()) return false;
  auto& file = open->second.file->bytes;
  file.insert(file.end(), bytes.begin(), bytes.end());
  return true;
}

bool close_file(int fd) { return machine::instance().descriptors.erase(fd) == 1; }

bool replace_file(const std::string& from, const std::string& to) {
  auto& directory = machine::instance().directory;
  const auto entry = directory.find(from);
  if (entry == directory.end()) return false;
  auto file = std::move(entry->second);
  directory.erase(entry);
  directory.insert_or_assign(to, std::move(file));
  return true;
}

void remove_file(const std::string& path) { machine::instance().directory.erase(path); }

}  // namespace platform
}  // namespace files
