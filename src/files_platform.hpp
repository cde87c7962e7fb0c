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
// Puts the file from in place of to, replacing the file that the run found
// there: 0, or the error (EEXIST when that file is gone and another one
// appeared in its place, which is kept).
int replace_file(const std::string& from, const std::string& to);
// Puts the file from in place of to where nothing is: 0, or the error
// (EEXIST when something is there).
int place_new_file(const std::string& from, const std::string& to);
void remove_file(const std::string& path);
// A file for reading and writing that no name reaches, under $TMPDIR; -1 on error.
int unnamed_file();
// Moves to the start of the file; false on error.
bool rewind(int fd);
// Cuts or extends the file to size bytes; false on error.
bool truncate_file(int fd, std::uint64_t size);
// Waits until the file's content is on the disk; false on error.
bool sync_file(int fd);

}  // namespace files::platform
