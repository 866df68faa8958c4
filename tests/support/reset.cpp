#include "reset.h"

#include "console/console_instance.h"
#include "console/datafile/datafile.h"
#include "console/program_end.h"
#include "grid/grid.h"
#include "levels/levels.h"

void resetAllState() {
  console::closeDataQuietly();
  console::resetStopHooks();
  console::resetConsole();
  resetEditorState();
  resetLevelState();
}
