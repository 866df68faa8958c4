/*
 * Settles the file's journal whatever the options; only the note that there was nothing to put
 * back gives way to QUIET.
 */
#include "tools/levels/recover_command.h"

#include "tools/levels/command_operands.h"
#include "tools/levels/store/journal_file.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

void runRecover(const CommandLine& line) {
  expectOperands(line, 0, 0, "");
  if (!settleJournal(line.file) && !line.has(QUIET)) {
    writeErrorLine("gravlin-levels: " + line.file + ": nothing to put back");
  }
}

}  // namespace levels_tool
