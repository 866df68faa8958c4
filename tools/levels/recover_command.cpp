#include "tools/levels/recover_command.h"

#include "tools/levels/command_operands.h"
#include "tools/levels/form/control_escapes.h"
#include "tools/levels/store/journal_file.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

void runRecover(const CommandLine& line) {
  expectOperands(line, 0, 0, "");
  if (!settleJournal(line.file) && !line.has(QUIET)) {
    writeStandardError(escapeControls("gravlin-levels: " + line.file + ": nothing to put back") + "\n");
  }
}

}  // namespace levels_tool
