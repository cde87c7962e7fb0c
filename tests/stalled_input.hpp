// A FIFO input that a writer holds open and sends nothing: a run stalls
// after it made its temporary file (or, as its standard input, at the
// question), while a test looks or signals.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "run_program.hpp"

namespace testing_support {

class StalledInput {
 public:
  explicit StalledInput(const TempDir& dir, std::string_view name = "notes.txt")
      : path_(dir / name) {
    if (mkfifo(path_.c_str(), 0600) != 0) std::abort();
    // Opened for reading too, so that neither side waits for the other.
    writer_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (writer_ < 0) std::abort();
  }
  ~StalledInput() { finish(""); }
  StalledInput(const StalledInput&) = delete;
  StalledInput& operator=(const StalledInput&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Sends part of the text, and the input stalls after it.
  void send(std::string_view text) {
    if (writer_ < 0) return;
    if (write(writer_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  }
  // Sends the text and ends the input.
  void finish(std::string_view text) {
    send(text);
    if (writer_ >= 0) close(std::exchange(writer_, -1));
  }

 private:
  std::filesystem::path path_;
  int writer_ = -1;
};

// The temporary files a run has in the directory.
inline std::size_t temporary_files(const TempDir& dir) {
  std::size_t count = 0;
  for (const std::string& name : dir.entries()) count += name.starts_with(".mirvex-") ? 1 : 0;
  return count;
}

}  // namespace testing_support
