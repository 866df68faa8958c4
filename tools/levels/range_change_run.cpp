#include "tools/levels/range_change_run.h"

#include "tools/levels/command_operands.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

// Where a range of that many levels starting at `to` still ends at a level.
void refuseTargetPastEnd(const CommandLine& line, LevelRange from, int to) {
  const long last = static_cast<long>(to) + from.last - from.first;
  if (last <= HIGHEST_LEVEL) return;
  throw usageError(line, "levels " + std::to_string(from.first) + ".." + std::to_string(from.last) + " from level " +
                             std::to_string(to) + " on would end at " + std::to_string(last) +
                             ", past the highest level " + std::to_string(HIGHEST_LEVEL));
}

// "levels 2..6 to levels 4..8", "levels 2..6 of other.bin to levels 4..8"
// for a source in another file.
std::string rangeMove(LevelRange from, int to, const std::string& source) {
  return levelsNamed(from) + (source.empty() ? "" : " of " + source) + " to " +
         levelsNamed(LevelRange{to, to + from.last - from.first});
}

}  // namespace

void runRangeChange(const CommandLine& line, const std::string& done, const RangeChange& change,
                    const std::string& source) {
  expectOperands(line, 2, 2, "two levels needed, FROM and TO");
  const LevelRange from = rangeOperand(line, 1);
  const int to = levelOperand(line, line.operands[2]);
  refuseTargetPastEnd(line, from, to);
  const ChangeCounts counts = change(line, from, to);
  tellWritten(line, done + " " + rangeMove(from, to, source) + " in " + line.file, counts);
}

}  // namespace levels_tool
