/*
 * Builds a finished write's summary from its counts and sends it to the error stream; under QUIET
 * nothing is even formatted.
 */
#include "tools/levels/written_report.h"

#include "tools/levels/form/write_summary.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

void tellWritten(const CommandLine& line, const std::string& done, const ChangeCounts& counts) {
  if (line.has(QUIET)) return;
  writeErrorLine(summaryLine({done, counts.changed, counts.added, counts.oldSize, counts.newSize, counts.created}));
}

}  // namespace levels_tool
