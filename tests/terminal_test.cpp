// The description editor and the overwrite question on a real terminal:
// the built program runs on a pseudo-terminal and is sent keys as a
// terminal sends them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "description_fixtures.hpp"
#include "run_program.hpp"
#include "varfile.hpp"

namespace {

using testing_support::KeyCase;
using testing_support::letters45;
using testing_support::padded;
using testing_support::TempDir;

const std::string banner = "TI <--> PC text conversion v1.5 by the Mirvex developers\r\n";
const std::string back9(9, '\b');

class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_name_ = ptsname(master_);
    // Held open so the terminal's settings can be read at any time.
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0 || tcgetattr(slave_, &initial_) != 0) std::abort();
  }
  ~Terminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Starts the program on the terminal; standard input is the file named
  // by input instead, when one is given.
  void start(const std::vector<std::string>& args, const TempDir& dir,
             const std::string& input = {}) {
    std::vector<std::string> argv = testing_support::program_command(args);
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int tty = open(slave_name_.c_str(), O_RDWR);  // becomes the controlling terminal
      if (tty < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
      for (int fd : {0, 1, 2}) dup2(tty, fd);
      // A signal that dumps core (SIGABRT, SIGQUIT) leaves none in the test's directory.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (!input.empty()) {
        const int file = open(input.c_str(), O_RDONLY);
        if (file < 0 || dup2(file, STDIN_FILENO) < 0) _exit(126);
      }
      execvp(raw[0], raw.data());
      _exit(127);
    }
  }

  // Reads the screen until it ends with marker; fails the test after a while.
  std::string read_until(const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
    while (screen_.size() < marker.size() ||
           screen_.compare(screen_.size() - marker.size(), marker.size(), marker) != 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "screen never showed the marker; it shows: " << screen_;
        break;
      }
      read_some(100);
    }
    return screen_;
  }

  // Reads the screen until it holds marker anywhere; false after the hang guard.
  bool wait_for(const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
    while (screen_.find(marker) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(100);
    }
    return true;
  }

  // Waits until the reader of the terminal has set it to single keys: Wine
  // does so only once the program reads the console, and keys sent before
  // would be a line's worth, echoed.
  bool wait_single_keys() {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
    termios now{};
    while (tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(20);
    }
    return true;
  }

  void send(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits for the program to end: its exit status, or 128 + the signal.
  int wait() {
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + testing_support::hang_guard;
    while (waitpid(pid_, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end; screen: " << screen_;
        return -1;
      }
      read_some(20);
    }
    pid_ = -1;
    while (read_some(0)) {
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }

  void interrupt(int sig) { kill(pid_, sig); }

  // Whether the program is still running.
  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Gives the terminal this many columns, so that long lines are not
  // wrapped; before the program starts.
  void resize(unsigned short columns) {
    winsize size{};
    size.ws_row = 50;
    size.ws_col = columns;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // The settings that matter for a line-mode terminal are as they were.
  void expect_settings_restored() const {
    termios now{};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, initial_.c_lflag);
    EXPECT_EQ(now.c_iflag, initial_.c_iflag);
    EXPECT_EQ(now.c_oflag, initial_.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], initial_.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], initial_.c_cc[VTIME]);
    EXPECT_TRUE(now.c_lflag & ICANON);
    EXPECT_TRUE(now.c_lflag & ECHO);
  }

  [[nodiscard]] const std::string& screen() const { return screen_; }

  // The screen without the control sequences that draw it (ESC [ ... and
  // a final letter): the characters shown and the line ends.
  [[nodiscard]] std::string text() const {
    std::string shown;
    for (std::size_t at = 0; at < screen_.size(); ++at) {
      if (screen_[at] != '\x1B' || at + 1 == screen_.size() || screen_[at + 1] != '[') {
        shown += screen_[at];
        continue;
      }
      at += 2;
      while (at < screen_.size() && !std::isalpha(static_cast<unsigned char>(screen_[at]))) ++at;
    }
    return shown;
  }

 private:
  bool read_some(int wait_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  termios initial_{};
  pid_t pid_ = -1;
  std::string screen_;
};

const std::string prompt = "  enter a description: <( 1/40)" + back9;

std::string description_in(const TempDir& dir, const std::string& file) {
  return dir.read(file).substr(varfile::description_offset, description_length);
}

TEST(TerminalEditor, KeysAsTerminalsSendThem) {
  const KeyCase cases[] = {
      {"Enter at once", "\r", padded("")},
      {"Hello", "Hello\r", padded("Hello")},
      {"a blank is ignored", "My File\r", padded("MyFile")},
      {"45 keys", letters45 + "\r", letters45.substr(0, 39) + letters45.back()},
      {"Backspace (DEL) at the start is ignored",
       "\x7F"
       "A\r",
       padded("A")},
      {"Backspace after 40", letters45.substr(0, 40) + "\x7F\r", padded(letters45.substr(0, 39))},
      {"Ctrl-H is Backspace too", "AB\bC\r", padded("AC")},
      {"Escape after A B C", "ABC\x1B", padded("ABC")},
      {"Up arrow is the extended key H", "A\x1B[AB\r", padded("AHB")},
      {"Delete is the extended key S", "A\x1B[3~\r", padded("AS")},
      {"F1 in SS3 form is ';'", "A\x1BOP\r", padded("A;")},
      {"an unknown sequence is swallowed", "A\x1B[99~B\r", padded("AB")},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", "Hello\r\nWorld\r\n");
    Terminal terminal;
    terminal.start({"-ic", "notes.txt", "-d"}, dir);
    terminal.read_until(prompt);
    terminal.send(c.keys);
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_EQ(description_in(dir, "notes.89t"), c.description);
    terminal.expect_settings_restored();
  }
}

// Every key that a terminal sends as a sequence arrives as a DOS extended
// key: 0, which the editor ignores, then its scan code, which it takes as a
// character when above 0x27.
TEST(TerminalEditor, EveryEscapeSequenceIsItsExtendedKey) {
  struct Sequence {
    const char* keys;
    std::uint8_t scan;
  };
  const Sequence sequences[] = {
      {"\x1B[A", 0x48},
      {"\x1B[B", 0x50},
      {"\x1B[C", 0x4D},
      {"\x1B[D", 0x4B},
      {"\x1B[H", 0x47},
      {"\x1B[F", 0x4F},
      {"\x1B[P", 0x3B},
      {"\x1B[Q", 0x3C},
      {"\x1B[R", 0x3D},
      {"\x1B[S", 0x3E},
      {"\x1B[Z", 0x0F},
      {"\x1BOA", 0x48},
      {"\x1BOB", 0x50},
      {"\x1BOC", 0x4D},
      {"\x1BOD", 0x4B},
      {"\x1BOH", 0x47},
      {"\x1BOF", 0x4F},
      {"\x1BOP", 0x3B},
      {"\x1BOQ", 0x3C},
      {"\x1BOR", 0x3D},
      {"\x1BOS", 0x3E},
      {"\x1BOZ", 0x0F},
      {"\x1B[1~", 0x47},
      {"\x1B[7~", 0x47},
      {"\x1B[2~", 0x52},
      {"\x1B[3~", 0x53},
      {"\x1B[4~", 0x4F},
      {"\x1B[8~", 0x4F},
      {"\x1B[5~", 0x49},
      {"\x1B[6~", 0x51},
      {"\x1B[11~", 0x3B},
      {"\x1B[12~", 0x3C},
      {"\x1B[13~", 0x3D},
      {"\x1B[14~", 0x3E},
      {"\x1B[15~", 0x3F},
      {"\x1B[17~", 0x40},
      {"\x1B[18~", 0x41},
      {"\x1B[19~", 0x42},
      {"\x1B[20~", 0x43},
      {"\x1B[21~", 0x44},
      {"\x1B[23~", 0x85},
      {"\x1B[24~", 0x86},
      {"\x1B[[A", 0x3B},
      {"\x1B[[B", 0x3C},
      {"\x1B[[C", 0x3D},
      {"\x1B[[D", 0x3E},
      {"\x1B[[E", 0x3F},
      // With a modifier (Ctrl-Up) the parameters are passed over.
      {"\x1B[1;5A", 0x48},
  };
  for (const Sequence& sequence : sequences) {
    std::string shown;
    for (const char* c = sequence.keys + 1; *c != '\0'; ++c) shown += *c;
    SCOPED_TRACE("ESC " + shown);
    TempDir dir;
    dir.write("notes.txt", "Hello\r\n");
    Terminal terminal;
    terminal.start({"-ic", "notes.txt", "-d"}, dir);
    terminal.read_until(prompt);
    terminal.send(std::string("A") + sequence.keys + "B\r");
    EXPECT_EQ(terminal.wait(), 0);
    const std::string typed = sequence.scan > 0x27
                                  ? std::string{'A', static_cast<char>(sequence.scan), 'B'}
                                  : std::string("AB");
    EXPECT_EQ(description_in(dir, "notes.89t"), padded(typed));
  }
}

// A sequence whose bytes arrive a few milliseconds apart is still one key:
// the editor waits 50 ms for the rest. A run in which this machine took
// longer than that to send both pieces shows nothing, and is made again.
TEST(TerminalEditor, SequenceInTwoPieces) {
  constexpr auto rest_awaited = std::chrono::milliseconds(50);
  for (int attempt = 0; attempt < 20; ++attempt) {
    TempDir dir;
    dir.write("notes.txt", "Hello\r\n");
    Terminal terminal;
    terminal.start({"-ic", "notes.txt", "-d"}, dir);
    terminal.read_until(prompt);
    const auto first_sent = std::chrono::steady_clock::now();
    terminal.send("A\x1B[");
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    terminal.send("3~B\r");
    const bool in_time = std::chrono::steady_clock::now() - first_sent < rest_awaited;
    const int status = terminal.wait();
    if (!in_time) continue;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(description_in(dir, "notes.89t"), padded("ASB"));
    return;
  }
  GTEST_SKIP() << "this machine never sent the two pieces within " << rest_awaited.count() << " ms";
}

TEST(TerminalEditor, ScreenBytesOfTheFirstLine) {
  TempDir dir;
  dir.write("notes.txt", "Hello\r\nWorld\r\n");
  Terminal terminal;
  terminal.start({"-ic", "notes.txt", "-d"}, dir);
  EXPECT_EQ(terminal.read_until(prompt), banner + prompt);
  terminal.send("H");
  EXPECT_EQ(terminal.read_until("H <( 2/40)" + back9), banner + prompt + "H <( 2/40)" + back9);
  terminal.send("\r");
  EXPECT_EQ(terminal.wait(), 0);
  EXPECT_EQ(terminal.screen(),
            banner + prompt + "H <( 2/40)" + back9 +
                "\r\nConverting from notes.txt to notes.89t\r\n  Files opened\r\n"
                "  Determined length of text\r\n  Wrote header\r\n"
                "  Copyed text\r\n  Done");
}

// Under -u a character's UTF-8 bytes are one key: echoed as typed, stored
// as the calculator's byte; one the calculator lacks is ignored.
TEST(TerminalEditor, Utf8CharactersAreOneKey) {
  TempDir dir;
  dir.write("notes.txt", "Hello\r\n");
  Terminal terminal;
  terminal.start({"-ic", "notes.txt", "-d", "-u"}, dir);
  terminal.read_until(prompt);
  terminal.send("\xC3\xA9\xE2\x98\x83\xCF\x80\x7F\xE2\x89\xA4\r");
  EXPECT_EQ(terminal.wait(), 0);
  EXPECT_EQ(description_in(dir, "notes.89t"), padded("\xE9\x9C"));
  const std::string after_prompt = terminal.screen().substr(banner.size() + prompt.size());
  const std::string two_typed = "\xC3\xA9 <( 2/40)" + back9 + "\xCF\x80 <( 3/40)" + back9;
  EXPECT_EQ(after_prompt.substr(0, two_typed.size()), two_typed);
  terminal.expect_settings_restored();
}

TEST(TerminalQuestion, SingleKeyWithoutEnter) {
  for (const auto& [key, replaced] : {std::pair{"y", true}, {"Y", true}, {"q", false}}) {
    SCOPED_TRACE(key);
    TempDir dir;
    dir.write("notes.txt", "Hello\r\n");
    dir.write("notes.89t", "old");
    Terminal terminal;
    terminal.start({"-ic", "notes.txt"}, dir);
    terminal.read_until("overwrite? (y/n):");
    terminal.send(key);
    EXPECT_EQ(terminal.wait(), replaced ? 0 : 3);
    EXPECT_EQ(dir.read("notes.89t").size(), replaced ? 7u + varfile::overhead : 3u);
    terminal.expect_settings_restored();
  }
}

// A key typed before the question appears answers it, as it would on DOS.
TEST(TerminalQuestion, KeysTypedAheadAreKept) {
  TempDir dir;
  dir.write("notes.txt", "Hello\r\n");
  dir.write("notes.89t", "old");
  Terminal terminal;
  terminal.send("y");  // waits in the terminal before the program even starts
  terminal.start({"-ic", "notes.txt"}, dir);
  EXPECT_EQ(terminal.wait(), 0);
  EXPECT_EQ(dir.read("notes.89t").size(), 7u + varfile::overhead);
  terminal.expect_settings_restored();
}

// Standard input is the text being converted: the keys come from the
// terminal, and the text is converted whole.
TEST(TerminalQuestion, KeysFromTheTerminalWhenStandardInputIsTheInput) {
  for (const bool description : {false, true}) {
    SCOPED_TRACE(description ? "the editor" : "the question");
    TempDir dir;
    dir.write("notes.txt", "yes\r\n");
    dir.write("notes.89t", "old");
    Terminal terminal;
    std::vector<std::string> args{"-ic", "notes.txt"};
    if (description) args.emplace_back("-d");
    terminal.start(args, dir, (dir / "notes.txt").string());
    if (description) {
      terminal.read_until(prompt);
      terminal.send("Hi\r");
    }
    terminal.read_until("overwrite? (y/n):");
    terminal.send("y");
    EXPECT_EQ(terminal.wait(), 0);
    const std::string file = dir.read("notes.89t");
    ASSERT_EQ(file.size(), 5u + varfile::overhead);
    EXPECT_EQ(file.substr(varfile::text_offset, 6), " yes\r ");
    EXPECT_EQ(description_in(dir, "notes.89t"),
              description ? padded("Hi") : "Converted using Mirvex v1.5             ");
    terminal.expect_settings_restored();
  }
}

// Ctrl-C or a signal while a key is awaited (SIGTERM, and SIGABRT, which
// abort() raises as well): the terminal is put back, the program dies of
// the signal, and no file is touched.
TEST(TerminalSignals, InterruptedRunsRestoreTheTerminal) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string wait_for;
    bool ctrl_c;  // else the signal is sent
    int signal;
  };
  const Case cases[] = {
      {"Ctrl-C in the editor", {"-ic", "notes.txt", "-d"}, prompt, true, SIGINT},
      {"Ctrl-C at the question", {"-ic", "notes.txt"}, "overwrite? (y/n):", true, SIGINT},
      {"SIGTERM in the editor",
       {"-ic", "notes.txt", "-d", "-o", "new.89t"},
       prompt,
       false,
       SIGTERM},
      {"SIGTERM at the question", {"-ic", "notes.txt"}, "overwrite? (y/n):", false, SIGTERM},
      {"SIGABRT in the editor",
       {"-ic", "notes.txt", "-d", "-o", "new.89t"},
       prompt,
       false,
       SIGABRT},
      {"SIGABRT at the question", {"-ic", "notes.txt"}, "overwrite? (y/n):", false, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", "Hello\r\n");
    dir.write("notes.89t", "old");
    const auto before = dir.entries();
    Terminal terminal;
    terminal.start(c.args, dir);
    terminal.read_until(c.wait_for);
    if (c.ctrl_c) {
      terminal.send("ab\x03");
    } else {
      terminal.interrupt(c.signal);
    }
    EXPECT_EQ(terminal.wait(), 128 + c.signal);
    terminal.expect_settings_restored();
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(dir.read("notes.89t"), "old");
  }
}

// On Windows, under Wine, the program reads a real console: Wine makes one
// of the pseudo-terminal and turns what it is sent into console key events.
// (A lone Escape cannot be sent that way: Wine waits for the rest of a
// sequence.) The screen is Wine's drawing of the console, so the tests look
// at what was stored and at the names the screen shows.
TEST(WindowsConsole, KeysAreConsoleEvents) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "Wine's console";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string keys;
    std::string description;
  };
  const Case cases[] = {
      // Under -u a character is stored as its calculator byte; an arrow is
      // 0 and its scan code, taken as the character K; Backspace takes F1's ; back.
      {"-u",
       {"-d", "-u"},
       "ab\xC3\xA9\x1B[D\x1BOP\x7F"
       "c\r",
       padded("ab\xE9Kc")},
      // Without -u its byte in the console's input code page (437 under Wine).
      {"no -u", {"-d"}, "a\xC3\xA9\x1B[A\r", padded("a\x82H")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("notes.txt", "Hello\r\n");
    std::vector<std::string> args{"-ic", "notes.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Terminal terminal;
    terminal.start(args, dir);
    EXPECT_TRUE(terminal.wait_for("40)")) << terminal.screen();
    EXPECT_TRUE(terminal.wait_single_keys());
    terminal.send(c.keys);
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_EQ(description_in(dir, "notes.89t"), c.description);
    // é is drawn as é, whatever the console's code page.
    EXPECT_NE(terminal.screen().find("\xC3\xA9"), std::string::npos) << terminal.screen();
  }
}

// The question takes one key, and names beyond the ANSI code page read
// right on the console, with or without -u.
TEST(WindowsConsole, QuestionAndNames) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "Wine's console";
  const std::string theorem =
      "\xCF\x91\xCE\xB5\xCF\x8E\xCF\x81\xCE\xB7\xCE\xBC\xCE\xB1";  // ϑεώρημα
  for (const auto& [key, replaced] : {std::pair{"y", true}, {"n", false}}) {
    SCOPED_TRACE(key);
    TempDir dir;
    dir.write(theorem + ".txt", "Hello\r\n");
    dir.write("caf\xC3\xA9.89t", "old");
    Terminal terminal;
    terminal.start({"-ic", theorem + ".txt", "-v", "t", "-o", "caf\xC3\xA9.89t"}, dir);
    EXPECT_TRUE(terminal.wait_for("(y/n):")) << terminal.screen();
    EXPECT_TRUE(terminal.wait_single_keys());
    terminal.send(key);
    EXPECT_EQ(terminal.wait(), replaced ? 0 : 3);
    EXPECT_EQ(dir.read("caf\xC3\xA9.89t").size(), replaced ? 7u + varfile::overhead : 3u);
    EXPECT_NE(terminal.screen().find(theorem + ".txt"), std::string::npos) << terminal.screen();
    EXPECT_NE(terminal.screen().find("caf\xC3\xA9.89t"), std::string::npos);
  }
}

// Every kind of line, on standard output and standard error, shows a name
// beyond ASCII as it was typed, whatever the console's code page: the
// names reach Wine's console as characters, and the screen shows their
// UTF-8.
TEST(WindowsConsole, EveryLineShowsNamesAsTyped) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "Wine's console";
  const std::string greek = "\xCE\xB5\xCE\xBB";  // ελ
  const std::string name = "caf\xC3\xA9 " + greek + ".txt";
  const std::string snowman = "\xE2\x98\x83";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    std::string text;  // of the input
    std::string key;   // sent at the overwrite question
    int status;
    std::vector<std::string> lines;  // each shown at the start of a line
  };
  const Case cases[] = {
      {"Converting from, and why the output is kept",
       {"-ic", name, "-v", "memo", "-o", greek + ".89t"},
       "Hi\r\n",
       "n",
       3,
       {"Converting from " + name + " to " + greek + ".89t",
        "mirvex: '" + greek + ".89t' is kept: the answer was not y"}},
      {"Bad Option, and the files passed over",
       {"-ic", name, "b-" + greek + ".txt", "-" + greek},
       "Hi\r\n",
       "",
       5,
       {"  Bad Option: -" + greek,
        "mirvex: note: passed over, one file a run: 'b-" + greek + ".txt'"}},
      {"the command that was meant",
       {name, "-v", "memo"},
       "Hi\r\n",
       "",
       7,
       {"mirvex: note: to convert " + name + ", run: mirvex -ic \"" + name + "\" -v memo"}},
      {"a name that is too long",
       {"-ic", name, "-v", "caf\xC3\xA9" + greek + "abc"},
       "Hi\r\n",
       "",
       9,
       {"mirvex: the variable name 'caf\xC3\xA9" + greek + "abc' is longer than 8 characters"}},
      {"an input that does not open",
       {"-ic", "nothere-" + greek + ".txt"},
       "",
       "",
       1,
       {"mirvex: cannot read 'nothere-" + greek + ".txt'"}},
      {"a name the calculator may refuse",
       {"-ic", name, "-v", "1\xC3\xA9"},
       "Hi\r\n",
       "",
       0,
       {"mirvex: note: the calculator may refuse the variable name '1\xC3\xA9'"}},
      // ASCII, as the help is, goes the same way; /? is the help, and no run from the desktop.
      {"the help",
       {"/?"},
       "",
       "",
       0,
       {"  -h, --help  this help, alone on the command line; /? too\r"}},
      {"the command with -t, under -u",
       {"-ic", "-u", name, "-v", "memo"},
       snowman,
       "",
       13,
       {"mirvex: note: -t replaces them by their nearest characters: mirvex -ic -t \"" + name +
        "\" -v memo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    if (!c.text.empty()) dir.write(name, c.text);
    if (!c.key.empty()) dir.write(greek + ".89t", "old");
    Terminal terminal;
    terminal.resize(200);
    terminal.start(c.args, dir);
    if (!c.key.empty()) {
      EXPECT_TRUE(terminal.wait_for("(y/n):")) << terminal.screen();
      EXPECT_TRUE(terminal.wait_single_keys());
      terminal.send(c.key);
    }
    EXPECT_EQ(terminal.wait(), c.status);
    for (const std::string& line : c.lines)
      EXPECT_NE(terminal.text().find("\n" + line), std::string::npos)
          << line << "\nscreen: " << terminal.text();
  }
}

// A double-click starts mirvex on a console of its own, which Wine makes
// of the pseudo-terminal too: the usage, where mirvex runs, and a key
// before the window closes.
TEST(WindowsConsole, DoubleClickShowsTheUsageAndWaits) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "Wine's console";
  TempDir dir;
  Terminal terminal;
  terminal.resize(200);
  terminal.start({}, dir);
  EXPECT_TRUE(terminal.wait_for("mirvex: press a key to close this window")) << terminal.screen();
  EXPECT_NE(terminal.text().find("\n  -d                     prompts for a description\r"),
            std::string::npos);
  EXPECT_NE(terminal.text().find("\nmirvex: note: mirvex runs in a Command Prompt (see "
                                 "README.txt), or drop a file onto mirvex.exe; the page "
                                 "mirvex.html beside it converts in the browser and needs "
                                 "none\r"),
            std::string::npos)
      << terminal.text();
  // The next step, as after the usage anywhere; the window's lines stay.
  EXPECT_NE(terminal.text().find("\nmirvex: note: for the options, run: mirvex --help\r"),
            std::string::npos)
      << terminal.text();
  EXPECT_TRUE(terminal.wait_single_keys());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(terminal.running());  // it waits
  terminal.send("x");
  EXPECT_EQ(terminal.wait(), 4);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// A path as a Windows program under Wine names it: on drive Z:.
std::string dos_path(const std::string& path) {
  std::string dos = "Z:" + path;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// A file dropped onto mirvex.exe comes by its full name; it is converted
// in its own folder, as the page's advice chooses, and the window waits.
TEST(WindowsConsole, DroppedFileConvertsBesideItself) {
  if (!testing_support::testing_windows()) GTEST_SKIP() << "Wine's console";
  const std::string utf8_lf = "caf\xC3\xA9 \xCE\xB5\xCE\xBB\nline 2\n";
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::string> args;  // what ran
    std::string ran;                // as the last note names it
    std::string output;
    std::string listed = {};  // the line before it: what -t replaced
  };
  const Case cases[] = {
      // Notepad's ANSI: -w, and -t where only that converts, with what it replaced.
      {"memo.txt",
       "Caf\xE9 cr\xE8me\r\n",
       {"-ic", "memo.txt", "-w"},
       "this ran: mirvex -ic memo.txt -w",
       "memo.89t"},
      {"shop.txt",
       "\x93quoted\x94 5\x80\r\n",
       {"-ic", "shop.txt", "-w", "-t"},
       "this ran: mirvex -ic shop.txt -w -t",
       "shop.89t",
       "mirvex: note: -t replaced \xE2\x80\x9C \xE2\x86\x92 \", \xE2\x80\x9D \xE2\x86\x92 \", "
       "\xE2\x82\xAC \xE2\x86\x92 EUR"},
      {"caf\xC3\xA9.txt",
       utf8_lf,
       {"-ic", "caf\xC3\xA9.txt", "-u", "-l"},
       "this ran: mirvex -ic \"caf\xC3\xA9.txt\" -u -l",
       "caf\xC3\xA9.89t"},
      {"memo.txt", "Hello\r\n", {"-ic", "memo.txt"}, "this ran: mirvex -ic memo.txt", "memo.89t"},
      // A name that cmd would read otherwise: what ran, in words.
      {"%OS%.txt",
       "Hello\r\n",
       {"-ic", "%OS%.txt"},
       "this ran mirvex -ic on '%OS%.txt', a name that cannot be typed safely into cmd, which "
       "expands %NAME% even inside quotes",
       "%OS%.89t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ran);
    TempDir where;  // the folder Explorer starts it in
    TempDir folder;
    folder.write(c.name, c.file);
    Terminal terminal;
    terminal.resize(200);
    terminal.start({dos_path((folder / c.name).string())}, where);
    EXPECT_TRUE(terminal.wait_for("mirvex: press a key to close this window")) << terminal.screen();
    const std::string dos_folder = dos_path(folder.path().string() + "/");
    const std::string ran = "mirvex: note: in " + dos_folder + ", " + c.ran + "\r";
    if (c.listed.empty()) {
      EXPECT_NE(terminal.text().find("\n  Done\r\r\n" + ran), std::string::npos) << terminal.text();
    } else {
      EXPECT_NE(terminal.text().find("\n  Done\r\r\n" + c.listed + "\r"), std::string::npos)
          << terminal.text();
      EXPECT_NE(terminal.text().find("\n" + ran), std::string::npos) << terminal.text();
    }
    EXPECT_TRUE(terminal.wait_single_keys());
    terminal.send("x");
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_EQ(where.entries(), std::vector<std::string>{});
    // The same bytes as the command it names makes.
    TempDir native;
    native.write(c.name, c.file);
    ASSERT_EQ(testing_support::run_native_mirvex(c.args, "", native.path()).status, 0);
    EXPECT_EQ(folder.read(c.output), native.read(c.output));
  }
  // A file dropped by its name alone, from the folder it lies in: no
  // folder to name.
  {
    TempDir here;
    here.write("memo.txt", "Hello\r\n");
    Terminal terminal;
    terminal.resize(200);
    terminal.start({"memo.txt"}, here);
    EXPECT_TRUE(terminal.wait_for("mirvex: press a key to close this window")) << terminal.screen();
    EXPECT_NE(terminal.text().find("\n  Done\r\r\nmirvex: note: this ran: mirvex -ic memo.txt\r"),
              std::string::npos)
        << terminal.text();
    EXPECT_TRUE(terminal.wait_single_keys());
    terminal.send("x");
    EXPECT_EQ(terminal.wait(), 0);
    EXPECT_EQ(here.entries(), (std::vector<std::string>{"memo.89t", "memo.txt"}));
  }
  // A calculator variable, whatever its name, comes back as UTF-8 text
  // with CR LF.
  TempDir where;
  TempDir folder;
  TempDir made;
  made.write("n.txt", "caf\xC3\xA9\r\n");
  ASSERT_EQ(testing_support::run_native_mirvex({"-ic", "n.txt", "-u"}, "", made.path()).status, 0);
  folder.write("old.dat", made.read("n.89t"));
  Terminal terminal;
  terminal.resize(200);
  terminal.start({dos_path((folder / "old.dat").string())}, where);
  EXPECT_TRUE(terminal.wait_for("mirvex: press a key to close this window")) << terminal.screen();
  EXPECT_NE(terminal.text().find("this ran: mirvex -ip old.dat -u\r"), std::string::npos)
      << terminal.text();
  EXPECT_TRUE(terminal.wait_single_keys());
  terminal.send("x");
  EXPECT_EQ(terminal.wait(), 0);
  EXPECT_EQ(folder.read("old.txt"), "caf\xC3\xA9\r\n");
  // Several files at once: one file a run, and the window waits to say so.
  Terminal several;
  several.resize(200);
  several.start({dos_path((folder / "old.dat").string()), dos_path((folder / "x.txt").string())},
                where);
  EXPECT_TRUE(several.wait_for("mirvex: press a key to close this window")) << several.text();
  EXPECT_NE(several.text().find(
                "\nmirvex: note: mirvex converts one file a run: drop one file at a time\r"),
            std::string::npos)
      << several.text();
  EXPECT_TRUE(several.wait_single_keys());
  several.send("x");
  EXPECT_EQ(several.wait(), 7);
}

}  // namespace
