/*
 * Starts programs with fork and execvp on pipes the test holds, and gathers what they print and
 * how they end. The one-shot runs all go through run_command, which feeds the input, reads both
 * outputs and then reaps the child. RunningProgram shares the same spawn and feed but leaves the
 * child going, so that a test can act between read_until and wait. The environment is read anew on
 * each call to choose the binary and the runner. TempDir gives a run its own directory, and
 * to_calc joins the two.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace testing_support {
namespace {}  // namespace

std::string program_path() {
  // A variable set to nothing counts as unset. The quoted name is looked up at run time; the bare
  // one below is a macro fixed when the tests are built.
  if (const char* binary = std::getenv("MIRVEX_BINARY"); binary != nullptr && *binary != '\0')
    return binary;
  return MIRVEX_BINARY;
}

bool testing_windows() {
  const char* platform = std::getenv("MIRVEX_PLATFORM");
  return platform != nullptr && std::string_view(platform) == "windows";
}

namespace {

// The command that runs binary (the program under test when empty) with the
// arguments: through the runner (wine) when there is one, unless native,
// which runs this machine's own build.
std::vector<std::string> command(const std::vector<std::string>& args, const std::string& binary,
                                 bool native = false) {
  std::vector<std::string> argv;
  const char* runner = std::getenv("MIRVEX_RUNNER");
  // The runner takes argv[0], so execvp starts it and the program becomes its first argument.
  if (!native && runner != nullptr && *runner != '\0') argv.emplace_back(runner);
  argv.push_back(native ? std::string(MIRVEX_BINARY) : binary.empty() ? program_path() : binary);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Starts the program with the three descriptors as its standard input,
// output and error. Signals are as a shell leaves them, at their defaults.
pid_t spawn(std::vector<std::string> argv, const std::filesystem::path& directory,
            const int (&standard)[3], const ChildSetup& setup) {
  std::vector<char*> raw;
  // These pointers lead into the strings of argv, a copy of spawn's own, which must stay unchanged
  // until execvp has used them.
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The copies that dup2 makes lack O_CLOEXEC, so they outlive execvp while the pipe ends they
    // came from close. RunningProgram passes descriptor 2 for itself, which leaves the child on
    // the test's own standard error.
    for (int fd = 0; fd < 3; ++fd) dup2(standard[fd], fd);
    // An ignored signal stays ignored across execvp, and the callers ignore SIGPIPE before they
    // fork.
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM}) std::signal(sig, SIG_DFL);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // Last before execvp, so that setup can override everything above: a descriptor, a signal's
    // handling, the directory.
    if (setup) setup();
    execvp(raw[0], raw.data());
    // _exit leaves the test process's exit handlers and unflushed stdio buffers alone, of which
    // the child has a copy.
    _exit(127);
  }
  return pid;
}

// Writes all of input to fd and closes it. Small inputs fit the pipe, so a
// program that does not read them is fine.
void feed(int fd, std::string_view input) {
  while (!input.empty()) {
    // A write may take only part of the input, so the rest goes round again. With SIGPIPE ignored,
    // a reader that has gone shows as -1 and ends the loop.
    const ssize_t put = write(fd, input.data(), input.size());
    if (put <= 0) break;
    input.remove_prefix(static_cast<std::size_t>(put));
  }
  // The child sees the end of its input only once this end is closed.
  close(fd);
}

// SIGTERM, 15, gives 143, and so does a plain exit(143).
int status_of(int wstatus) {
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

Outcome run_command(const std::vector<std::string>& argv, std::string_view input,
                    const std::filesystem::path& directory, const ChildSetup& setup) {
  int to_child[2];
  int from_child[2];
  int errors[2];
  // Without O_CLOEXEC the child would keep a write end of its own input open and never see that
  // input end.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0 ||
      pipe2(errors, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  std::signal(SIGPIPE, SIG_IGN);  // the program need not read all its input
  const pid_t pid = spawn(argv, directory, {to_child[0], from_child[1], errors[1]}, setup);
  // While the parent held these write ends, its reads would never come to an end of file.
  for (int fd : {to_child[0], from_child[1], errors[1]}) close(fd);
  feed(to_child[1], input);
  // Both outputs are read as they come, so that neither pipe fills up.
  Outcome outcome;
  pollfd streams[2] = {{from_child[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  std::string* texts[2] = {&outcome.out, &outcome.err};
  // Reads one chunk of stream i. At the end or on an error it closes the descriptor and sets it to
  // -1, an entry that poll skips.
  const auto take = [&](int i) {
    char buffer[4096];
    const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      texts[i]->append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    close(streams[i].fd);
    streams[i].fd = -1;
    return false;
  };
  // Only the end of standard output stops this loop; standard error may end earlier or stay open.
  while (streams[0].fd >= 0) {
    if (poll(streams, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i)
      if (streams[i].fd >= 0 && streams[i].revents != 0) take(i);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // Once the program has ended, all it wrote on standard error is in the
  // pipe. What is left is not waited for: a helper it started (the Wine
  // server) may hold the pipe open long after.
  if (streams[1].fd >= 0) {
    // An empty pipe now makes read fail instead of block, so the loop below stops there.
    fcntl(streams[1].fd, F_SETFL, O_NONBLOCK);
    while (take(1)) {
    }
    if (streams[1].fd >= 0) close(streams[1].fd);
  }
  outcome.status = status_of(wstatus);
  return outcome;
}

Outcome run_mirvex(const std::vector<std::string>& args, std::string_view input,
                   const std::filesystem::path& directory, const ChildSetup& setup,
                   const std::string& binary) {
  const std::vector<std::string> argv = command(args, binary);
  Outcome outcome = run_command(argv, input, directory, setup);
  // A run that never reached mirvex under Wine ends in status 1 and did
  // nothing (a real status 1 writes no file), so it runs again.
  const char* runner = std::getenv("MIRVEX_RUNNER");
  const bool under_runner = runner != nullptr && *runner != '\0';
  const auto never_started = [](const Outcome& o) { return o.status == 1 && !reached_mirvex(o); };
  // Three runs at most, counting the first.
  for (int again = 0; again < 2 && under_runner && never_started(outcome); ++again) {
    std::fprintf(stderr, "run_mirvex: the runner ended before the program started; again\n");
    outcome = run_command(argv, input, directory, setup);
  }
  return outcome;
}

bool reached_mirvex(const Outcome& outcome) {
  constexpr std::string_view banner = "TI <--> PC text conversion";
  return outcome.out.find(banner) != std::string::npos ||
         outcome.err.find(banner) != std::string::npos;
}

std::vector<std::string> program_command(const std::vector<std::string>& args) {
  return command(args, {});
}

Outcome run_native_mirvex(const std::vector<std::string>& args, std::string_view input,
                          const std::filesystem::path& directory) {
  return run_command(command(args, {}, true), input, directory, {});
}

RunningProgram::RunningProgram(const std::vector<std::string>& args, std::string_view input,
                               const std::filesystem::path& directory, const ChildSetup& setup,
                               const std::string& binary) {
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  std::signal(SIGPIPE, SIG_IGN);
  pid_ =
      spawn(command(args, binary), directory, {to_child[0], from_child[1], STDERR_FILENO}, setup);
  close(to_child[0]);
  close(from_child[1]);
  feed(to_child[1], input);
  from_child_ = from_child[0];
}

RunningProgram::~RunningProgram() {
  // wait sets pid_ to -1, so a child already reaped is not signalled again.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(from_child_);
}

// False means either that nothing came in time or that the output ended; out_ended_ tells which.
bool RunningProgram::read_some(int wait_ms) {
  pollfd ready{from_child_, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(from_child_, buffer, sizeof buffer);
  if (got <= 0) {
    out_ended_ = true;
    return false;
  }
  out_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool RunningProgram::read_until(std::string_view marker) {
  const auto deadline = std::chrono::steady_clock::now() + hang_guard;
  // The marker must be the last thing printed so far. Text that follows it in the same chunk hides
  // it, so the program has to pause right after it.
  while (!std::string_view(out_).ends_with(marker)) {
    if (out_ended_ || std::chrono::steady_clock::now() > deadline) return false;
    // Short waits let the deadline be checked about ten times a second.
    read_some(100);
  }
  return true;
}

void RunningProgram::signal(int sig) {
  // After wait, pid_ is -1, and kill(-1) would signal every process the user may reach.
  if (pid_ > 0) kill(pid_, sig);
}

int RunningProgram::wait() {
  const auto deadline = std::chrono::steady_clock::now() + hang_guard;
  int wstatus = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid_, &wstatus, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      ended = waitpid(pid_, &wstatus, 0);
      break;
    }
    // Reading here keeps the child from blocking on a full pipe.
    read_some(20);
  }
  pid_ = -1;
  // Takes what is already in the pipe without waiting for more.
  while (read_some(0)) {
  }
  ending_signal_ = ended > 0 && WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return ended > 0 ? status_of(wstatus) : -1;
}

TempDir::TempDir() {
  // mkdtemp writes the real name over the six X, so pattern holds the path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "mirvex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights from the directory, and removal needs them. The error code keeps
  // the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view content) const {
  std::ofstream file(path_ / name, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Flushing here brings out a failed write, which the stream's destructor would swallow.
  if (!file.flush()) throw std::runtime_error("cannot write test file");
}

std::string TempDir::read(std::string_view name) const { return read_file(path_ / name); }

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // The iterator gives names in no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct stat stat_of(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("stat " + path.string());
  return st;
}

struct stat lstat_of(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) throw std::runtime_error("lstat " + path.string());
  return st;
}

Converted to_calc(std::string_view text, const std::vector<std::string>& options) {
  TempDir dir;
  dir.write("t.txt", text);
  std::vector<std::string> args{"-ic", "t.txt"};
  args.insert(args.end(), options.begin(), options.end());
  Converted run{run_mirvex(args, "", dir.path()), {}, {}};
  // Read only after status 0, as read throws when the file is missing.
  if (run.status == 0) run.file = dir.read("t.89t");
  run.entries = dir.entries();
  return run;
}

}  // namespace testing_support
