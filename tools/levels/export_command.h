#pragma once
// `export`: levels' text form on standard output, one level as it is,
// several as a document, or with --split a file a level in a folder.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runExport(const CommandLine& line);

}  // namespace levels_tool
