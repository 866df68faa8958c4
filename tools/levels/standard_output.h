#pragma once
// Bytes to standard output, all of them or a Failure.
#include <string_view>

namespace levels_tool {

void writeStandardOutput(std::string_view text);

}  // namespace levels_tool
