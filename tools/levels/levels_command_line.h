#pragma once
// gravlin-levels: its command line, help, messages on standard error and
// exit status (0 done, 1 a failure, 2 a usage error).
#include <string_view>

namespace levels_tool {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Memory that ran short anywhere ends as outOfMemory does.
int runLevelsTool(int argc, char** argv, std::string_view version);

// Notes which command the line names, so that memory that runs short
// before the line is read still ends with that command's status for a
// failure (2 for diff); needs no memory. Called first.
void noteCommand(int argc, char** argv);
// "gravlin-levels: out of memory" on standard error, needing no memory
// itself; gives the failure's status (for a shell completion's question,
// nothing and 0).
int outOfMemory();

}  // namespace levels_tool
