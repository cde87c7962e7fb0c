#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "console.hpp"
#include "interrupt.hpp"

namespace console {
namespace {

// How long the rest of an escape sequence may take to arrive; a lone Escape
// key is followed by nothing.
constexpr int sequence_wait_ms = 50;

// DOS scan codes of the keys that a terminal sends as ESC [ final or ESC O final.
std::optional<std::uint8_t> scan_code_for_final(std::uint8_t final) {
  switch (final) {
    case 'A': return 0x48;  // Up
    case 'B': return 0x50;  // Down
    case 'C': return 0x4D;  // Right
    case 'D': return 0x4B;  // Left
    case 'H': return 0x47;  // Home
    case 'F': return 0x4F;  // End
    case 'P': return 0x3B;  // F1
    case 'Q': return 0x3C;  // F2
    case 'R': return 0x3D;  // F3
    case 'S': return 0x3E;  // F4
    case 'Z': return 0x0F;  // Shift-Tab
    default: return std::nullopt;
  }
}

// DOS scan codes of the keys sent as ESC [ number ~.
std::optional<std::uint8_t> scan_code_for_number(int number) {
  switch (number) {
    case 1:
    case 7: return 0x47;  // Home
    case 2: return 0x52;  // Insert
    case 3: return 0x53;  // Delete
    case 4:
    case 8: return 0x4F;   // End
    case 5: return 0x49;   // Page Up
    case 6: return 0x51;   // Page Down
    case 11: return 0x3B;  // F1 to F5
    case 12: return 0x3C;
    case 13: return 0x3D;
    case 14: return 0x3E;
    case 15: return 0x3F;
    case 17: return 0x40;  // F6 to F10
    case 18: return 0x41;
    case 19: return 0x42;
    case 20: return 0x43;
    case 21: return 0x44;
    case 23: return 0x85;  // F11, F12
    case 24: return 0x86;
    default: return std::nullopt;
  }
}

}  // namespace

const char* manual_location() { return "man mirvex"; }

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

// A name given on POSIX is its bytes.
cmdline::LocalCodePage local_code_page() { return {}; }

std::function<std::string(std::string_view)> local_spelling() { return {}; }

// Terminals take the bytes as they are.
bool write_console(std::FILE* /*stream*/, std::string_view /*utf8*/) { return false; }

bool writes_characters(std::FILE* /*stream*/) { return false; }

shell::Shell shell() { return shell::Shell::posix; }

std::string_view windows_route_key() { return "route_iconv"; }

// A terminal of its own is no sign of a double-click.
bool own_console() { return false; }

bool enter_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

bool prepare_streams() {
  // A closed standard descriptor would be the next file opened: the input
  // would answer the questions, or messages would land in the output.
  bool output_closed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    output_closed = output_closed || fd == STDOUT_FILENO;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
  // POSIX streams carry bytes unchanged already. The messages are few, so
  // each line is written as soon as it is complete: a log or a pipe shows
  // how far a run got, even one that a signal ends. With a buffer of its own
  // stdio need not ask what standard output is.
  static char line_buffer[BUFSIZ];
  std::setvbuf(stdout, line_buffer, _IOLBF, sizeof line_buffer);
  // A write that cannot be done fails and is reported, instead of ending the
  // process and leaving a temporary file: a pipe whose reader has gone, or a
  // file that would pass the size limit. Messages that cannot be written are
  // dropped.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return output_closed;
}

std::optional<int> hand_standard_output_to_data() {
  std::fflush(stdout);
  const int data = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (data < 0) return std::nullopt;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) return data;
  ::close(data);
  return std::nullopt;
}

struct Keyboard::State {
  int fd = STDIN_FILENO;                // where the keys come from; -1: nowhere
  bool owned = false;                   // fd was opened here
  bool terminal = false;                // keys come from a terminal in single-key mode
  std::optional<std::uint8_t> pending;  // the scan code of an extended key
};

Keyboard::Keyboard(bool /*utf8*/, bool from_terminal) : state_(std::make_unique<State>()) {
  if (from_terminal) {
    state_->fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    state_->owned = state_->fd >= 0;
  }
  const int fd = state_->fd;
  termios raw{};
  if (fd < 0 || isatty(fd) == 0 || tcgetattr(fd, &raw) != 0) return;
  // Single keys without echo; Ctrl-C still interrupts and output is still
  // processed, so a line feed returns the cursor.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The settings to put back are kept where a signal can reach them too.
  if (!interrupt::guard_terminal(fd)) return;
  // Keys typed before the question appeared are kept, as a DOS getch keeps them.
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    interrupt::release_terminal();
    return;
  }
  state_->terminal = true;
}

Keyboard::~Keyboard() {
  if (state_->terminal) {
    std::fflush(stdout);
    interrupt::restore_terminal();
  }
  if (state_->owned) ::close(state_->fd);
}

bool Keyboard::has_keys() const { return state_->fd >= 0; }

namespace {

std::optional<std::uint8_t> read_byte(int fd, int wait_ms) {
  if (fd < 0) return std::nullopt;
  if (wait_ms >= 0) {
    pollfd ready{fd, POLLIN, 0};
    int polled = 0;
    while ((polled = poll(&ready, 1, wait_ms)) < 0 && errno == EINTR) {
    }
    if (polled <= 0) return std::nullopt;
  }
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

// After an ESC from the terminal: a lone Escape, or a key's whole sequence
// turned into its scan code (left in pending, with key_extended returned).
// An unknown sequence is swallowed whole; nothing is returned for it.
std::optional<std::uint8_t> read_escape_sequence(int fd, std::optional<std::uint8_t>& pending) {
  const auto introducer = read_byte(fd, sequence_wait_ms);
  if (!introducer) return key_escape;
  std::optional<std::uint8_t> scan;
  if (*introducer == 'O') {
    if (const auto final = read_byte(fd, sequence_wait_ms)) scan = scan_code_for_final(*final);
  } else if (*introducer == '[') {
    std::string parameters;
    for (;;) {
      const auto byte = read_byte(fd, sequence_wait_ms);
      if (!byte) break;
      if (parameters.empty() && *byte == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to E.
        if (const auto final = read_byte(fd, sequence_wait_ms);
            final && *final >= 'A' && *final <= 'E')
          scan = static_cast<std::uint8_t>(0x3B + (*final - 'A'));
        break;
      }
      if (*byte >= 0x40 && *byte <= 0x7E) {
        if (*byte == '~') {
          scan = scan_code_for_number(std::atoi(parameters.c_str()));
        } else {
          scan = scan_code_for_final(*byte);
        }
        break;
      }
      if (*byte < 0x20 || *byte > 0x3F || parameters.size() > 16) break;  // not a sequence
      parameters.push_back(static_cast<char>(*byte));
    }
  }
  // Anything else after ESC (Alt with a key) is dropped like an unknown sequence.
  if (!scan) return std::nullopt;
  pending = scan;
  return key_extended;
}

}  // namespace

void Keyboard::show(std::string_view screen) {
  std::fwrite(screen.data(), 1, screen.size(), stdout);
}

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  if (state_->pending) return std::exchange(state_->pending, std::nullopt);
  for (;;) {
    const auto byte = read_byte(state_->fd, -1);
    if (!byte) return std::nullopt;
    if (*byte == '\n') return key_enter;
    if (!state_->terminal) return *byte;
    if (*byte == 0x7F) return key_backspace;
    if (*byte != key_escape) return *byte;
    if (const auto key = read_escape_sequence(state_->fd, state_->pending)) return key;
  }
}

// Nothing is kept: the lines printed are all a command line gives.
void keep(const notes::Note& /*note*/) {}
void keep(const Result& /*result*/) {}
void keep(advisor::Advice /*advice*/) {}

bool input_names_chosen() { return false; }

}  // namespace console
