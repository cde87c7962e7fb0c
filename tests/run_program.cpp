#include "run_program.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::string program() {
  if (const char* binary = std::getenv("MIRVEX_BINARY"); binary != nullptr && *binary != '\0')
    return binary;
  return MIRVEX_BINARY;
}

}  // namespace

bool testing_windows() {
  const char* platform = std::getenv("MIRVEX_PLATFORM");
  return platform != nullptr && std::string_view(platform) == "windows";
}

Outcome run_mirvex(const std::vector<std::string>& args, std::string_view input,
                   const std::filesystem::path& directory) {
  std::vector<std::string> argv;
  if (const char* runner = std::getenv("MIRVEX_RUNNER"); runner != nullptr && *runner != '\0')
    argv.emplace_back(runner);
  argv.push_back(program());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  int to_child[2];
  int from_child[2];
  int errors_from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(errors_from_child) != 0)
    throw std::runtime_error("pipe");
  std::signal(SIGPIPE, SIG_IGN);  // the program need not read all its input
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(errors_from_child[1], STDERR_FILENO);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], errors_from_child[0],
                   errors_from_child[1]})
      close(fd);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvp(raw[0], raw.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  close(errors_from_child[1]);
  // Small inputs fit the pipe; a program that does not read them is fine.
  const char* data = input.data();
  std::size_t left = input.size();
  while (left > 0) {
    const ssize_t put = write(to_child[1], data, left);
    if (put <= 0) break;
    data += put;
    left -= static_cast<std::size_t>(put);
  }
  close(to_child[1]);
  Outcome outcome;
  // Both streams are drained together, so that neither pipe fills up.
  pollfd streams[] = {{from_child[0], POLLIN, 0}, {errors_from_child[0], POLLIN, 0}};
  std::string* collected[] = {&outcome.out, &outcome.err};
  int open_streams = 2;
  while (open_streams > 0) {
    if (poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        collected[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return outcome;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirvex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view content) const {
  std::ofstream file(path_ / name, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!file.flush()) throw std::runtime_error("cannot write test file");
}

std::string TempDir::read(std::string_view name) const { return read_file(path_ / name); }

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
