#pragma once
// How a command ends when it cannot do its work: a failure (exit status 1),
// a refused text (1) or a usage error (exit status 2). Each carries its
// message without the program's name; the command line adds it and the hint.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace levels_tool {

// A file or its data: "PATH: cannot open: Permission denied".
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A text that import refuses: one "SOURCE:LINE:COLUMN: what" message for
// each fault, written as compilers write them, without the program's name.
struct TextRefused : Failure {
  explicit TextRefused(std::vector<std::string> faults) : Failure(faults.front()), faults(std::move(faults)) {}
  std::vector<std::string> faults;
};

// An ending signal (INT, TERM, HUP, QUIT) that arrived while a record was
// written: once the write is whole (or put back), the program ends by it.
struct EndedBySignal {
  int signal;
};

// The command line itself; `command` names the command whose help the hint
// points to, empty for the program's.
struct UsageError : std::runtime_error {
  UsageError(const std::string& message, std::string command)
      : std::runtime_error(message), command(std::move(command)) {}
  std::string command;
};

// A command whose exit status tells its outcome, as diff's does: it ends
// with this status once its output is written (1: the levels differ).
struct EndedWithStatus {
  int status;
};

// A failure of such a command, reported as any other but ending with the
// command's own status for trouble (2 for diff).
struct Trouble {
  std::exception_ptr cause;
  int status;
};

// The system's text for an error number, in English.
std::string systemText(int error);

}  // namespace levels_tool
