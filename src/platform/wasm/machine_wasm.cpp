// The machine the page's WebAssembly runs on: its directory, its open
// files, and where a path leads in it.
#include "machine_wasm.hpp"

#include <algorithm>
#include <utility>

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
  using enum Place::Leads;
  // Only the one directory exists: an absolute path leads elsewhere.
  if (path.empty() || path.front() == '/') return {elsewhere, {}};
  const auto& files = instance().directory;
  std::string_view last;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;  // a doubled slash
    if (!last.empty() && last != ".")
      return {last != ".." && files.contains(last) ? through_file : elsewhere, {}};
    last = part;
  }
  if (last == "." || last == "..") return {directory, {}};
  // A name with a slash after it must be a directory.
  if (path.back() == '/') return {files.contains(last) ? through_file : elsewhere, {}};
  return {name, last};
}

}  // namespace machine
