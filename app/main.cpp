// The program entry: set up the console on the real terminal, run the
// editor, turn its end into the process's exit status. The terminal is
// handed back on every way out of main: the normal end and the error stop
// (ProgramExit), a signal from outside (ProgramExit with 128 + signal), and
// any other exception. std::terminate, exit() and fatal signals are covered
// by the terminal device's own restore.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "console/console_instance.h"
#include "console/program_exit.h"
#include "console/terminal/terminal_device.h"
#include "editor/editor.h"

int main() {
  // A write past a file-size limit must come back as an error ("Disco
  // pieno"), not kill the program with the terminal still in raw mode.
  std::signal(SIGXFSZ, SIG_IGN);
  // A report into a closed pipe is a failed write, not a death that would
  // leave the keyboard terminal in raw mode.
  std::signal(SIGPIPE, SIG_IGN);
  auto terminal = console::TerminalDevice::forProcess();
  if (!terminal) return 1;  // a keyboard terminal that cannot show the screen: said on standard error
  console::installDevice(std::move(terminal));
  int status = console::EXIT_NORMAL;
  std::string failure;  // a copy: the exception is gone after its handler
  try {
    runEditor();
  } catch (const console::ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& unexpected) {
    status = 1;
    failure = unexpected.what();
  } catch (...) {
    status = 1;
    failure = "unexpected failure";
  }
  // Only after the terminal is given back, so the message stays readable.
  console::handBack();
  if (!failure.empty()) std::fprintf(stderr, "gravlin-editor: %s\n", failure.c_str());
  return status;
}
