// The console of the page: the keys are bytes handed to the run, read as
// from a pipe; standard output and standard error are collected by the page.
#include <cstdio>

#include "console.hpp"
#include "machine_wasm.hpp"

namespace console {

// The streams carry bytes unchanged already, and every run's output is
// flushed when it ends.
void prepare_streams() {}

// Standard output is never a file of the directory.
std::optional<int> hand_standard_output_to_data() { return std::nullopt; }

struct Keyboard::State {
  bool keys = true;  // there is no terminal to read keys from instead
};

Keyboard::Keyboard(bool from_terminal) : state_(std::make_unique<State>()) {
  state_->keys = !from_terminal;
}

bool Keyboard::has_keys() const { return state_->keys; }

Keyboard::~Keyboard() { std::fflush(stdout); }

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  machine::Machine& machine = machine::instance();
  if (!state_->keys || machine.next_key == machine.keys.size()) return std::nullopt;
  return key_from_pipe(machine.keys[machine.next_key++]);
}

}  // namespace console
