#pragma once
// Names and arguments inside a one-line message: control characters shown
// escaped as GNU tools quote them (\n, \t, \033), so that a name cannot break
// the line or drive the terminal. A backslash is doubled so that the escapes
// stay unambiguous; bytes that are not UTF-8, and the C1 controls, show in
// octal too.
#include <string>
#include <string_view>

namespace levels_tool {

std::string escapeControls(std::string_view text);

}  // namespace levels_tool
