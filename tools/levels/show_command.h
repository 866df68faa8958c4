#pragma once
// `show`: a level for people, in colour on a terminal (show_picture.h).
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runShow(const CommandLine& line);

}  // namespace levels_tool
