#pragma once
// `textconv`: every level of a data file as one document, then the bytes
// outside the records as comment lines, for git's text conversion.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runTextconv(const CommandLine& line);

}  // namespace levels_tool
