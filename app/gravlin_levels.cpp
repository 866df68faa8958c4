// The entry of gravlin-levels, the level data at the command line.
#include <csignal>

#include "console/core/memory_reserve.h"
#include "tools/levels/levels_command_line.h"

int main(int argc, char** argv) {
  levels_tool::noteCommand(argc, argv);
  // Room for the way out: an allocation that fails gives it back, so that
  // the exception, the put-back of a document and the report find memory.
  if (!console::keepMemoryReserve()) return levels_tool::outOfMemory();
  // A write past a file-size limit must come back as an error with a
  // message, not kill the program halfway through a record.
  std::signal(SIGXFSZ, SIG_IGN);
  return levels_tool::runLevelsTool(argc, argv, GRAVLIN_VERSION);
}
