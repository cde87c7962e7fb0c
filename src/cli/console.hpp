// The console: single keys from standard input.
// On a terminal keys arrive one at a time, without echo and without waiting
// for Enter, in the form DOS consoles deliver them; from a pipe or a file the
// bytes are the keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advisor.hpp"
#include "cmdline.hpp"
#include "keys.hpp"
#include "notes.hpp"
#include "status.hpp"

namespace console {

// The arguments after the program's name: as given on POSIX; on Windows
// read from the command line as UTF-16 and turned into UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// How a name given without -u is spelled in bytes: nothing to convert on
// POSIX, the ANSI code page on Windows.
cmdline::LocalCodePage local_code_page();

// The other way: what the bytes of a name stored without -u read as, in
// UTF-8, where names are characters (the ANSI code page on Windows); empty
// on POSIX, where a name is its bytes.
std::function<std::string(std::string_view)> local_spelling();

// Writes UTF-8 on standard output or standard error as its characters when
// that is a Windows console, whatever its code page: false, and nothing
// written, anywhere else.
bool write_console(std::FILE* stream, std::string_view utf8);

// Whether what is written on standard output or standard error reaches a
// Windows console as its characters (as write_console writes it): false
// anywhere else.
bool writes_characters(std::FILE* stream);

// The shell people type commands into here.
shell::Shell shell();

// How a text in a Windows code page becomes UTF-8 first on this platform,
// as the key of its row of words: iconv on POSIX, Notepad on Windows.
std::string_view windows_route_key();

// Whether the program was started on a console of its own, as a
// double-click or a file dropped onto it start it on Windows: it is the
// only process on that console, which its standard input and output are.
// False everywhere else.
bool own_console();

// Makes a directory, given as the arguments spell it, the current one.
bool enter_directory(const std::string& path);

// Makes standard input and output carry bytes unchanged, so that messages,
// keys and line ends are the same on every platform; standard output is
// written line by line, and a write that fails never ends the process. A
// standard descriptor that is closed is opened on the null device first,
// so that no file the run opens can take its place. Called once at start;
// true when standard output was closed.
bool prepare_streams();

// Where the whole documentation is, as the help tells it: the manual page,
// or on Windows the README that comes with mirvex.exe.
const char* manual_location();

// Keeps standard output for the data of a run whose output is standard
// output's own file or pipe, and sends what is printed on standard output
// to standard error from then on: the descriptor that now carries the
// data, or nothing when that cannot be done. Called once, before the banner.
std::optional<int> hand_standard_output_to_data();

// Keeps a run's notes and its result as data, where a caller of the run
// reads them (the page); on a command line nothing is kept.
void keep(const notes::Note& note);
void keep(const Result& result);
void keep(advisor::Advice advice);

// Whether the files a run reads were put under their names by its caller,
// who may put them under others (the page): a fix may then rename the input.
bool input_names_chosen();

// Holds the terminal in single-key mode while it lives and puts it back as
// it was on every way out, a signal included.
class Keyboard {
 public:
  // Keys come from standard input, or, when standard input holds the text
  // itself, from the controlling terminal (CONIN$ on Windows); with no
  // terminal there are none. With utf8 a character typed on a console
  // arrives as its UTF-8 bytes.
  Keyboard(bool utf8, bool from_terminal);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The next key, after everything written so far is on the screen;
  // nothing at the end of the input.
  std::optional<std::uint8_t> getch();
  // False when there is nothing to read keys from: every getch is the end.
  [[nodiscard]] bool has_keys() const;

  // Writes what the editor draws in answer to the keys: its bytes, and on a
  // Windows console under -u the characters of their UTF-8.
  void show(std::string_view screen);

 private:
  // What the platform's console needs, defined where it is used.
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace console
