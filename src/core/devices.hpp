// The names Windows keeps for its devices. A path whose last component is
// one of them (NUL, CON, AUX, PRN, COM1 to COM9, LPT1 to LPT9, in any case,
// and COM and LPT with the superscripts ¹ ² ³, which Windows takes for
// digits), with or without an extension, trailing dots or blanks, reaches
// the device and no file: data written there is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devices {

// The device that the last component of path names, in capitals ("NUL"
// for "notes\nul.89t"); nothing for the name of a file. Components are
// separated by '/', '\\' or ':'.
std::optional<std::string> device_named(std::string_view path);

// The device that path reaches through a name that reads as a file's: one
// with an extension, or trailing dots or blanks ("nul.89t", "con."). Nothing
// for the device's own name ("NUL", "c:\\out\\nul"), which names it as
// plainly as /dev/null does, and nothing for a file's.
std::optional<std::string> device_behind_file_name(std::string_view path);

}  // namespace devices
