// The few calls on open files that differ between POSIX and Windows; the
// rest of the file layer is written once on top of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace files::platform {

// Bytes read into the buffer, 0 at the end of the file, nothing on error.
std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer);
// Writes all the bytes; false on any error.
bool write_all(int fd, std::span<const std::uint8_t> bytes);
// Closes the file; false if the close reports an error.
bool close_file(int fd);
// Puts the file from in place of to, replacing it when existing says the
// run found a file there to replace.
bool replace_file(const std::string& from, const std::string& to, bool existing);
void remove_file(const std::string& path);

}  // namespace files::platform
