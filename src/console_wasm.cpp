// The console of the page: the keys are bytes handed to the run, read as
// from a pipe; standard output and standard error are collected by the page.
#include <cstdio>

#include "console.hpp"
#include "machine_wasm.hpp"

namespace console {

// The streams carry bytes unchanged already, and every run's output is
// flushed when it ends.
void prepare_streams() {}

struct Keyboard::State {};

Keyboard::Keyboard() : state_(std::make_unique<State>()) {}

Keyboard::~Keyboard() { std::fflush(stdout); }

std::optional<std::uint8_t> Keyboard::getch() {
  std::fflush(stdout);
  machine::Machine& machine = machine::instance();
  if (machine.next_key == machine.keys.size()) return std::nullopt;
  return key_from_pipe(machine.keys[machine.next_key++]);
}

}  // namespace console
