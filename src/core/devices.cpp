#include "devices.hpp"

#include <array>

namespace devices {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::string> device_named(std::string_view path) {
  const auto separator = path.find_last_of("\\/:");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  // Windows reads a device's name up to its first dot, and drops the blanks
  // and dots at the end of the rest.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string device;
  for (const char c : name) device += upper(c);
  constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view kept : plain)
    if (device == kept) return device;
  if (device.size() == 4 && (device.starts_with("COM") || device.starts_with("LPT")) &&
      device[3] >= '1' && device[3] <= '9')
    return device;
  return std::nullopt;
}

}  // namespace devices
