#pragma once
// The commands for version control, from their command lines: `diff` of
// two data files, documents, folders or levels, and `textconv`, a data file
// as a document for git's text conversion.
#include "tools/levels/command_line_reading.h"

namespace levels_tool {

// diff's status for any failure, memory that ran out too, as diff(1)'s.
inline constexpr int DIFF_TROUBLE = 2;

// Ends with status 1 when the levels differ, 2 when they cannot be
// compared, as diff(1) does.
void runDiff(const CommandLine& line);
void runTextconv(const CommandLine& line);

}  // namespace levels_tool
