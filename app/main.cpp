// The program entry: set up the console, run the editor, turn its end into
// the process's exit status.
#include "console/console.h"
#include "console/program_exit.h"
#include "editor/editor.h"

int main() {
  try {
    runEditor();
  } catch (const console::ProgramExit& exit) {
    console::handBack();
    return exit.status;
  }
}
