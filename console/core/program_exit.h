#pragma once
// The end of the program, carried up to main as an exception so that every
// scope unwinds and the terminal is handed back on the way.

namespace console {

struct ProgramExit {
  int status = 0;
};

inline constexpr int EXIT_NORMAL = 0;  // Escape, end of redirected input, a break
inline constexpr int EXIT_FAILURE_STOP = 1;  // the error stop

}  // namespace console
