// What the page's WebAssembly runs on, in place of an operating system: one
// directory in memory holding only the files of the run, the keys as if
// piped on standard input, and the files the run holds open. A fresh
// instance of the module is made for every run, so nothing outlives one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advisor.hpp"
#include "notes.hpp"
#include "status.hpp"

namespace machine {

// A file's bytes; the directory and open descriptors share it, as names
// and descriptors share an inode.
struct File {
  std::uint64_t inode = 0;
  std::vector<std::uint8_t> bytes;
};

struct Descriptor {
  std::shared_ptr<File> file;
  std::size_t offset = 0;  // of the next read or write
};

struct Machine {
  std::map<std::string, std::shared_ptr<File>, std::less<>> directory;
  std::map<int, Descriptor> descriptors;
  std::vector<std::uint8_t> keys;
  std::size_t next_key = 0;
  std::uint64_t next_inode = 1;
  int next_descriptor = 3;  // 0 to 2 are the standard streams
  // What the run told, as data: its notes, its result, the name its
  // output was put in place under, and the advisor's fixes.
  std::vector<notes::Note> notes;
  Result result;
  std::string output;
  advisor::Advice advice;                    // the fixes the advisor found for the run
  shell::Shell shell = shell::Shell::posix;  // what the fixes' commands are quoted for

  std::shared_ptr<File> new_file();
  int open(std::shared_ptr<File> file);
};

// The one machine of this instance.
Machine& instance();

// Where a path leads in a machine with a single directory: to a name in
// it, to the directory itself ("." or ".."), into a directory that is not
// there (any other directory: ENOENT), or through a file as if it were a
// directory (ENOTDIR).
struct Place {
  enum class Leads : std::uint8_t { name, directory, elsewhere, through_file };
  Leads kind = Leads::elsewhere;
  std::string_view name;  // for Leads::name
};
Place resolve(std::string_view path);

}  // namespace machine
