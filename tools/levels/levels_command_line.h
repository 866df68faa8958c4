#pragma once
// gravlin-levels: its command line, help, messages on standard error and
// exit status (0 done, 1 a failure, 2 a usage error).
#include <string_view>

namespace levels_tool {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

int runLevelsTool(int argc, char** argv, std::string_view version);

}  // namespace levels_tool
