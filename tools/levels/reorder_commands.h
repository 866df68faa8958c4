#pragma once
// The commands that move levels about, from their command lines: a range
// copied, levels moved, swapped, inserted and deleted (level_reorder.h).
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

// `copy A[..B] C` and `copy --from OTHER A[..B] C`.
void runCopy(const CommandLine& line);
void runMove(const CommandLine& line);
void runSwap(const CommandLine& line);
void runInsert(const CommandLine& line);
void runDelete(const CommandLine& line);

}  // namespace levels_tool
