#pragma once
// Running code that may end the program: the exit status it ended with, or
// nothing when it returned.
#include <optional>

#include "console/core/program_exit.h"

template <typename Body>
std::optional<int> exitStatusOf(Body&& body) {
  try {
    body();
  } catch (const console::ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}
