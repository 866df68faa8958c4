#include "tools/levels/reorder_commands.h"

#include <functional>
#include <optional>
#include <string>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/level_reorder.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

LevelRange rangeOperand(const CommandLine& line, std::size_t at) {
  const std::string& command = line.operands[0];
  const std::string& text = line.operands[at];
  const std::optional<LevelRange> range = parseLevelRange(text);
  if (!range) {
    if (text.find("..") == std::string::npos) levelOperand(command, text);
    throw UsageError(command + ": '" + text + "' is not a range of levels (A..B, from " + std::to_string(LOWEST_LEVEL) +
                         " to " + std::to_string(HIGHEST_LEVEL) + ", A not above B)",
                     command);
  }
  return *range;
}

// Where a range of that many levels starting at `to` still ends at a level.
void refuseTargetPastEnd(const CommandLine& line, LevelRange from, int to) {
  const long last = static_cast<long>(to) + from.last - from.first;
  if (last <= HIGHEST_LEVEL) return;
  const std::string& command = line.operands[0];
  throw UsageError(command + ": levels " + std::to_string(from.first) + ".." + std::to_string(from.last) +
                       " from level " + std::to_string(to) + " on would end at " + std::to_string(last) +
                       ", past the highest level " + std::to_string(HIGHEST_LEVEL),
                   command);
}

// The first level of a shift: 1 or above, for the levels below 1 lie in the
// bytes before level 1's record and never move.
int shiftStart(const CommandLine& line) {
  const std::string& command = line.operands[0];
  const int at = levelOperand(command, line.operands[1]);
  if (at < 1) {
    throw UsageError(command + ": only levels 1 and up move, not " + std::to_string(at) +
                         " (the levels below 1 lie before level 1's record)",
                     command);
  }
  return at;
}

int countOperand(const CommandLine& line, int at) {
  if (line.operands.size() < 3) return 1;
  const std::string& command = line.operands[0];
  const std::string& text = line.operands[2];
  const std::optional<int> count = parseLevelNumber(text);
  if (!count || *count < 1) {
    throw UsageError(command + ": '" + text + "' is not a count of levels (a whole number from 1 to " +
                         std::to_string(HIGHEST_LEVEL) + ")",
                     command);
  }
  if (static_cast<long>(at) + *count - 1 > HIGHEST_LEVEL) {
    throw UsageError(command + ": levels " + std::to_string(at) + " to " + std::to_string(static_cast<long>(at) + *count - 1) +
                         " pass the highest level " + std::to_string(HIGHEST_LEVEL),
                     command);
  }
  return *count;
}

// "levels 2..6 to levels 4..8", "levels 2..6 of other.bin to levels 4..8"
// for a source in another file.
std::string rangeMove(LevelRange from, int to, const std::string& source) {
  return levelsNamed(from) + (source.empty() ? "" : " of " + source) + " to " +
         levelsNamed(LevelRange{to, to + from.last - from.first});
}

using RangeChange = std::function<ChangeCounts(const std::string& file, LevelRange from, int to, bool allowAbsent)>;

// Copy or move: the levels FROM (a level or a range; of `source` where it
// is not empty) to the levels from TO on, told as `done`.
void runRangeChange(const CommandLine& line, const std::string& done, const RangeChange& change,
                    const std::string& source = "") {
  expectOperands(line, 2, 2, "two levels needed, FROM and TO");
  const LevelRange from = rangeOperand(line, 1);
  const int to = levelOperand(line.operands[0], line.operands[2]);
  refuseTargetPastEnd(line, from, to);
  const ChangeCounts counts = change(line.file, from, to, line.has(ALLOW_ABSENT));
  tellWritten(line, done + " " + rangeMove(from, to, source) + " in " + line.file, counts);
}

}  // namespace

void runCopyRange(const CommandLine& line) {
  if (const GivenOption* given = line.last(FROM)) {
    const std::string& source = *given->value;
    runRangeChange(
        line, "copied",
        [&source](const std::string& file, LevelRange from, int to, bool allowAbsent) {
          return copyLevelsFrom(file, source, from, to, allowAbsent);
        },
        source);
    return;
  }
  runRangeChange(line, "copied", copyLevelRange);
}

void runMove(const CommandLine& line) { runRangeChange(line, "moved", moveLevelRange); }

void runSwap(const CommandLine& line) {
  expectOperands(line, 2, 2, "two levels needed");
  const int a = levelOperand("swap", line.operands[1]);
  const int b = levelOperand("swap", line.operands[2]);
  const ChangeCounts counts = swapLevels(line.file, a, b, line.has(ALLOW_ABSENT));
  tellWritten(line, "swapped levels " + std::to_string(a) + " and " + std::to_string(b) + " in " + line.file, counts);
}

void runInsert(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level given");
  const int at = shiftStart(line);
  const int count = countOperand(line, at);
  const ChangeCounts counts = insertLevels(line.file, at, count);
  tellWritten(line, "inserted " + levelCount(static_cast<std::size_t>(count)) + " at level " + std::to_string(at) +
                        " in " + line.file,
              counts);
}

void runDelete(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level given");
  const int at = shiftStart(line);
  const int count = countOperand(line, at);
  const ChangeCounts counts = deleteLevels(line.file, at, count);
  tellWritten(line, "deleted " + levelsNamed(LevelRange{at, at + count - 1}) + " in " + line.file, counts);
}

}  // namespace levels_tool
