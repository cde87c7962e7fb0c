// Names as the messages show them: a name comes from the command line or
// the disk and may hold any byte, and a control character written to a
// terminal is a command to it (ESC sets its title or rewrites the screen).
#pragma once

#include <string>
#include <string_view>

namespace shown {

// The name with each control character shown as '?', as ls -q shows it: C0
// and DEL, and under utf8 the C1 characters U+0080 to U+009F too. Every
// other byte is as it was.
std::string safely(std::string_view name, bool utf8);

// Whether safely would change the name.
bool has_control(std::string_view name, bool utf8);

}  // namespace shown
