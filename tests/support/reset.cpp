/*
 * Puts shared state back through each module's own reset, the data file being closed first.
 */
#include "reset.h"

#include "console/core/console_instance.h"
#include "console/datafile/datafile.h"
#include "console/core/program_end.h"
#include "editor/editor_state.h"
#include "levels/levels.h"

void resetAllState() {
  console::closeDataQuietly();
  console::resetStopHooks();
  console::resetConsole();
  resetEditorState();
  resetLevelState();
}
