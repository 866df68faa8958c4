/*
 * Turns level operands into blank records, writes them as a single batch and reports the counts.
 */
#include "tools/levels/clear_command.h"

#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

ChangeCounts clearLevels(const std::string& file, const std::vector<int>& levels) {
  std::vector<LevelWrite> writes;
  writes.reserve(levels.size());
  for (int level : levels) writes.push_back({level, LevelRecord{}});
  LevelFile data(file, LevelFile::Use::Write);
  const ChangeCounts counts = writeLevels(data, writes);
  data.close();
  return counts;
}

}  // namespace

void runClear(const CommandLine& line) {
  // The upper bound never trips: `clear 3 5` has two operands after the command word and the bound
  // is three.
  expectOperands(line, 1, line.operands.size(), "no level given");
  // Operands are parsed before the file is opened, so a bad one leaves it untouched.
  const ChangeCounts counts = clearLevels(line.file, levelsOperands(line, 1).levels());
  tellWritten(line, "cleared " + levelCount(counts.levels) + " in " + line.file, counts);
}

}  // namespace levels_tool
