#pragma once
// Each command of gravlin-levels from its command line: its operands and
// options read and checked, then its work done (level_commands.h).
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

void runList(const CommandLine& line);
void runExport(const CommandLine& line);
void runImport(const CommandLine& line);
void runClear(const CommandLine& line);
void runRecover(const CommandLine& line);
void runShow(const CommandLine& line);
void runRender(const CommandLine& line);

}  // namespace levels_tool
