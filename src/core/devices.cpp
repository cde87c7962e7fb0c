#include "devices.hpp"

#include <array>

namespace devices {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view last_component(std::string_view path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The digits of COM1 to COM9 and LPT1 to LPT9: '1' to '9', and in UTF-8
// the superscripts ¹ ² ³ (C2 B9, C2 B2, C2 B3).
bool is_port_digit(std::string_view digit) {
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

std::optional<std::string> device_named(std::string_view path) {
  std::string_view name = last_component(path);
  // Windows reads a device's name up to its first dot, and drops the blanks
  // at the end of what comes before it.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string device;
  for (const char c : name) device += upper(c);
  constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view kept : plain)
    if (device == kept) return device;
  if ((device.starts_with("COM") || device.starts_with("LPT")) &&
      is_port_digit(std::string_view(device).substr(3)))
    return device;
  return std::nullopt;
}

std::optional<std::string> device_behind_file_name(std::string_view path) {
  auto device = device_named(path);
  // The device's own name is its capitals in some case: nothing more.
  if (device && last_component(path).size() == device->size()) return std::nullopt;
  return device;
}

}  // namespace devices
