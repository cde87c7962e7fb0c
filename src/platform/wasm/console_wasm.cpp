// The console of the page: the arguments and names are UTF-8 bytes, as on
// POSIX; the keys are bytes handed to the run, read as from a pipe;
// standard output and standard error are collected by the page.
#include <cstdio>
#include <utility>

#include "console.hpp"
#include "machine_wasm.hpp"

namespace console {

// The page says what the command line says on the POSIX systems it is
// compared with.
const char* manual_location() { return "man mirvex"; }

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

cmdline::LocalCodePage local_code_page() { return {}; }

std::function<std::string(std::string_view)> local_spelling() { return {}; }

bool write_console(std::FILE* /*stream*/, std::string_view /*utf8*/) { return false; }

bool writes_characters(std::FILE* /*stream*/) { return false; }

shell::Shell shell() { return shell::Shell::posix; }

std::string_view windows_route_key() { return "route_iconv"; }

bool own_console() { return false; }

// The directory in memory has no others.
bool enter_directory(const std::string& /*path*/) { return false; }

// The streams carry bytes unchanged already, and every run's output is
// flushed when it ends.
bool prepare_streams() { return false; }

// Standard output is never a file of the directory.
std::optional<int> hand_standard_output_to_data() { return std::nullopt; }

struct Keyboard::State {
  bool keys = true;  // there is no terminal to read keys from instead
};

Keyboard::Keyboard(bool /*utf8*/, bool from_terminal) : state_(std::make_unique<State>()) {
  state_->keys = !from_terminal;
}

Keyboard::~Keyboard() { std::fflush(stdout); }

bool Keyboard::has_keys() const { return state_->keys; }

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  machine::Machine& machine = machine::instance();
  if (!state_->keys || machine.next_key == machine.keys.size()) return std::nullopt;
  return key_from_pipe(machine.keys[machine.next_key++]);
}

void Keyboard::show(std::string_view screen) {
  std::fwrite(screen.data(), 1, screen.size(), stdout);
}

// The page reads them when the run ends.
void keep(const notes::Note& note) { machine::instance().notes.push_back(note); }
void keep(const Result& result) { machine::instance().result = result; }
void keep(advisor::Advice advice) { machine::instance().advice = std::move(advice); }

// The page puts each file in the run's directory under a name of its choosing.
bool input_names_chosen() { return true; }

}  // namespace console
