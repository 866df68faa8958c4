#pragma once
// Bytes to standard output, all of them or a Failure; notes to standard
// error.
#include <string_view>

namespace levels_tool {

void writeStandardOutput(std::string_view text);
// A note for people on standard error: a write's summary. Its names are
// escaped as every message's; a failure to write it is not the command's.
void writeStandardError(std::string_view text);

}  // namespace levels_tool
