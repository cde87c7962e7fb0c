// The page's entry points into the WebAssembly module. A run is the command
// line's own main, given the arguments, the files of its directory and its
// keys; the page reads the directory back when it ends. The other entries
// answer what the page decides before a run, from the program's own rules.
// Every buffer handed over is copied; nothing here is kept between runs,
// since the page makes a fresh instance for each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "advice.hpp"
#include "charset.hpp"
#include "editor.hpp"
#include "machine_wasm.hpp"

// The command line's main, compiled under this name for the page.
int mirvex_command_line(int argc, char** argv);

namespace {

std::vector<std::string>& arguments() {
  static std::vector<std::string> args{"mirvex"};
  return args;
}

std::span<const std::uint8_t> bytes_at(const std::uint8_t* data, std::size_t size) {
  return {data, size};
}

// What an entry hands back beside its number: the page reads it from here.
std::string& answer() {
  static std::string text;
  return text;
}

// The entry of the directory that the page reads back, by its index.
std::pair<const std::string, std::shared_ptr<machine::File>>* entry(std::size_t index) {
  auto& directory = machine::instance().directory;
  if (index >= directory.size()) return nullptr;
  return &*std::next(directory.begin(), static_cast<std::ptrdiff_t>(index));
}

}  // namespace

extern "C" {

// Memory for the bytes the page hands over.
__attribute__((export_name("mirvex_alloc"))) void* mirvex_alloc(std::size_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

__attribute__((export_name("mirvex_free"))) void mirvex_free(void* pointer) { std::free(pointer); }

// The next argument of the command line.
__attribute__((export_name("mirvex_argument"))) void mirvex_argument(const char* text,
                                                                     std::size_t size) {
  arguments().emplace_back(text, size);
}

// A file of the directory the run sees as its current directory.
__attribute__((export_name("mirvex_file"))) void mirvex_file(const char* name,
                                                             std::size_t name_size,
                                                             const std::uint8_t* data,
                                                             std::size_t size) {
  machine::Machine& machine = machine::instance();
  auto file = machine.new_file();
  file->bytes.assign(data, data + size);
  machine.directory.insert_or_assign(std::string(name, name_size), std::move(file));
}

// The bytes the run reads as keys, as from a pipe on standard input.
__attribute__((export_name("mirvex_keys"))) void mirvex_keys(const std::uint8_t* data,
                                                             std::size_t size) {
  machine::instance().keys.assign(data, data + size);
}

// Runs the command line and returns its exit status; everything written on
// standard output and standard error has reached the page by then.
__attribute__((export_name("mirvex_run"))) int mirvex_run() {
  std::vector<char*> argv;
  for (std::string& argument : arguments()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status = mirvex_command_line(static_cast<int>(argv.size() - 1), argv.data());
  std::fflush(nullptr);
  return status;
}

// The directory after the run: the number of files, then each one's name
// and bytes by index.
__attribute__((export_name("mirvex_files"))) std::size_t mirvex_files() {
  return machine::instance().directory.size();
}
__attribute__((export_name("mirvex_file_name"))) const char* mirvex_file_name(std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->first.data() : nullptr;
}
__attribute__((export_name("mirvex_file_name_size"))) std::size_t mirvex_file_name_size(
    std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->first.size() : 0;
}
__attribute__((export_name("mirvex_file_data"))) const std::uint8_t* mirvex_file_data(
    std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->second->bytes.data() : nullptr;
}
__attribute__((export_name("mirvex_file_size"))) std::size_t mirvex_file_size(std::size_t index) {
  const auto* found = entry(index);
  return found != nullptr ? found->second->bytes.size() : 0;
}

// 1 when the file is a calculator variable, which converts to the PC; 0
// for a PC text.
__attribute__((export_name("mirvex_kind"))) int mirvex_kind(const std::uint8_t* data,
                                                            std::size_t size) {
  return advice::kind_of(bytes_at(data, size)) == advice::Kind::variable ? 1 : 0;
}

// The -u (1), -l (2) and -w (4) that a run's notes would suggest for a PC
// text, and from bit 4 on what its bytes show it to be: 0 ASCII, 1 UTF-8,
// 2 UTF-16, 3 Windows-1252.
__attribute__((export_name("mirvex_text_options"))) int mirvex_text_options(
    const std::uint8_t* data, std::size_t size) {
  const advice::TextOptions options = advice::text_options(bytes_at(data, size));
  return (options.utf8 ? 1 : 0) | (options.lf_line_ends ? 2 : 0) | (options.windows1252 ? 4 : 0) |
         static_cast<int>(options.encoding) << 4;
}

// The 40 characters that -d stores for the keys, as UTF-8 (read with
// mirvex_answer): under -u (utf8 1) the keys are UTF-8 characters, else
// single bytes.
__attribute__((export_name("mirvex_description"))) std::size_t mirvex_description(
    const std::uint8_t* keys, std::size_t size, int utf8) {
  const std::string stored = editor::stored_description(bytes_at(keys, size), utf8 != 0);
  answer().clear();
  for (const char byte : stored) answer() += charset::utf8_of(static_cast<std::uint8_t>(byte));
  return answer().size();
}
__attribute__((export_name("mirvex_answer"))) const char* mirvex_answer() {
  return answer().data();
}

}  // extern "C"
