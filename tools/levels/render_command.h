#pragma once
// `render`: a PNG picture of the levels, a labelled sheet of several, or
// with --pages a file a page.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runRender(const CommandLine& line);

}  // namespace levels_tool
