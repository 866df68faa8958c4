// The program entry: set up the console on the real terminal, run the
// editor, turn its end into the process's exit status. The terminal is
// handed back on every way out of main: the normal end and the error stop
// (ProgramExit), a signal from outside (ProgramExit with 128 + signal), and
// any other exception. std::terminate, exit() and fatal signals are covered
// by the terminal device's own restore.
#include <csignal>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/terminal.h"
#include "editor/editor.h"

namespace {

// Hands the console back when main is left, however that happens.
struct HandBackOnExit {
  HandBackOnExit() = default;
  HandBackOnExit(const HandBackOnExit&) = delete;
  HandBackOnExit& operator=(const HandBackOnExit&) = delete;
  ~HandBackOnExit() {
    try {
      console::handBack();
    } catch (...) {
      // Nothing more can be done; the device's restore has run regardless.
    }
  }
};

}  // namespace

int main() {
  // A write past a file-size limit must come back as an error ("Disco
  // pieno"), not kill the program with the terminal still in raw mode.
  std::signal(SIGXFSZ, SIG_IGN);
  // A report into a closed pipe is a failed write, not a death that would
  // leave the keyboard terminal in raw mode.
  std::signal(SIGPIPE, SIG_IGN);
  console::installDevice(console::TerminalDevice::forProcess());
  HandBackOnExit handBackOnExit;
  try {
    runEditor();
  } catch (const console::ProgramExit& exit) {
    console::handBack();
    return exit.status;
  } catch (const std::exception& failure) {
    console::handBack();
    std::fprintf(stderr, "gravlin-editor: %s\n", failure.what());
    return 1;
  } catch (...) {
    console::handBack();
    std::fprintf(stderr, "gravlin-editor: unexpected failure\n");
    return 1;
  }
  return 0;
}
