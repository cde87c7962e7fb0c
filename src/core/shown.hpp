// Names as the messages show them: a name comes from the command line or
// the disk and may hold any byte, and a control character written to a
// terminal is a command to it (ESC sets its title or rewrites the screen).
#pragma once

#include <string>
#include <string_view>

namespace shown {

// The name with each control character shown as '?', as ls -q shows it: C0
// and DEL, and the C1 characters U+0080 to U+009F in UTF-8 (C2 80 to C2 9F,
// where C2 9B is CSI), whatever the name's encoding. A lone byte 0x80 to
// 0x9F stays: it is a code page's letter. Every other byte is as it was.
std::string safely(std::string_view name);

// Whether safely would change the name.
bool has_control(std::string_view name);

}  // namespace shown
