// The few calls on open files that differ between POSIX and Windows; the
// rest of the file layer is written once on top of them.
//
// Files beside an output are named within its directory: on POSIX by the
// directory's descriptor, so that a directory moved or swapped during the
// run can strand nothing; on Windows (directory -1) by their full paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files.hpp"

namespace files::platform {

// Bytes read into the buffer, 0 at the end of the file, nothing on error.
std::optional<std::size_t> read_some(int fd, std::span<std::uint8_t> buffer);
// Writes all the bytes; false on any error.
bool write_all(int fd, std::span<const std::uint8_t> bytes);
// Closes the file; false if the close reports an error.
bool close_file(int fd);
// Puts the file from in place of to, replacing the file that the run found
// there (expected), or nothing if that one is gone: 0, or the error (EEXIST
// when another file stands there, which is kept). When from is in place but
// the other file found there could not be put back, stranded is set: that
// file now stands under from, which must be kept, and the error says why.
int replace_file(int directory, const std::string& from, const std::string& to,
                 const FileId& expected, bool& stranded);
// How a person reaches the file name beside an output given as given: by
// the output's own directory while that is still where name is, else by
// the directory's path as the system names it.
std::string name_beside(int directory, const std::string& given, const std::string& name);
// Puts the file from in place of to where nothing is: 0, or the error
// (EEXIST when something is there).
int place_new_file(int directory, const std::string& from, const std::string& to);
// Removes a file; false, and errno says why, when it cannot.
bool remove_file(int directory, const std::string& name);
// Whether the name still leads to the file id (no link followed).
bool names_file(int directory, const std::string& name, const FileId& id);
// Gives the file fd the rights of the file old_fd, in the order the system
// needs after the data is written: owner and group, the ACL and the other
// extended attributes (file capabilities last of them), then the mode with
// its special bits. 0, or why a right that decides the way could not be
// kept; a capability that this process may not set is only told in lost.
int keep_rights(int old_fd, int fd, LostRights& lost);
// The rights of a file rewritten in place that its write clears: taken
// before the write, put back after it where this process may.
struct Rights {
  std::uint32_t mode = 0;
  std::vector<std::uint8_t> capability;
};
Rights rights_of(int fd);
void put_rights_back(int fd, const Rights& rights, LostRights& lost);
// A file for reading and writing that no name reaches, under $TMPDIR; -1 on error.
int unnamed_file();
// Where unnamed_file makes its files.
std::string unnamed_file_directory();
// Moves to the start of the file; false on error.
bool rewind(int fd);
// Cuts or extends the file to size bytes; false on error.
bool truncate_file(int fd, std::uint64_t size);
// Waits until the file's content is on the disk; false on error.
bool sync_file(int fd);

}  // namespace files::platform
