#pragma once
// `diff`: two data files, documents, folders or levels compared, as blocks
// of a unified diff, --stat lines or a picture, or as git's external diff.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

// diff's status for any failure, memory that ran out too, as diff(1)'s.
inline constexpr int DIFF_TROUBLE = 2;

// Ends with status 1 when the levels differ, 2 when they cannot be
// compared, as diff(1) does.
void runDiff(const CommandLine& line);

}  // namespace levels_tool
