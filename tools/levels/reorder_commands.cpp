#include "tools/levels/reorder_commands.h"

#include <algorithm>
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

// The game's own levels: without a range a shift stays within levels N to
// this one, and never touches the bytes of the game that follow.
constexpr int LAST_GAME_LEVEL = 9;

// The levels a shift moves within, N..L (or N alone: N..9), and COUNT.
struct Shift {
  LevelRange range;
  int count = 1;
};

[[noreturn]] void refuseWithoutRange(const CommandLine& line, const std::string& levels) {
  const std::string& command = line.operands[0];
  throw UsageError(command + ": " + levels + " past the game's levels 1.." + std::to_string(LAST_GAME_LEVEL) +
                       ", within which a shift without a range stays; give the range to shift: " + command +
                       " N..L [COUNT]",
                   command);
}

Shift shiftOperands(const CommandLine& line) {
  const std::string& command = line.operands[0];
  const std::string& first = line.operands[1];
  const bool ranged = first.find("..") != std::string::npos;
  Shift shift;
  if (ranged) {
    shift.range = rangeOperand(line, 1);
  } else {
    const int at = levelOperand(command, first);
    shift.range = {at, std::max(at, LAST_GAME_LEVEL)};
  }
  // Levels 1 and up only: the levels below 1 lie in the bytes before level
  // 1's record and never move.
  if (shift.range.first < 1) {
    throw UsageError(command + ": only levels 1 and up move, not " + std::to_string(shift.range.first) +
                         " (the levels below 1 lie before level 1's record)",
                     command);
  }
  if (!ranged && shift.range.first > LAST_GAME_LEVEL) {
    refuseWithoutRange(line, "level " + std::to_string(shift.range.first) + " lies");
  }
  if (line.operands.size() < 3) return shift;
  const std::string& text = line.operands[2];
  const std::optional<int> count = parseLevelNumber(text);
  const int most = shift.range.last - shift.range.first + 1;
  if (!count || *count < 1) {
    throw UsageError(command + ": '" + text + "' is not a count of levels (a whole number from 1 to " +
                         std::to_string(most) + ")",
                     command);
  }
  shift.count = *count;
  if (shift.count <= most) return shift;
  const long end = static_cast<long>(shift.range.first) + shift.count - 1;
  if (!ranged) {
    refuseWithoutRange(line, "levels " + std::to_string(shift.range.first) + " to " + std::to_string(end) + " reach");
  }
  throw UsageError(command + ": " + levelCount(static_cast<std::size_t>(shift.count)) + " do not fit in " +
                       levelsNamed(shift.range) + " (" + std::to_string(most) + " at most)",
                   command);
}

// "within levels 1..9 in gravlin.bin".
std::string shiftPlace(const CommandLine& line, const Shift& shift) {
  return " within " + levelsNamed(shift.range) + " in " + line.file;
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

void runCopy(const CommandLine& line) {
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
  const Shift shift = shiftOperands(line);
  const ChangeCounts counts = insertLevels(line.file, shift.range, shift.count);
  tellWritten(line,
              "inserted " + levelCount(static_cast<std::size_t>(shift.count)) + " at level " +
                  std::to_string(shift.range.first) + shiftPlace(line, shift),
              counts);
}

void runDelete(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level given");
  const Shift shift = shiftOperands(line);
  const int at = shift.range.first;
  const ChangeCounts counts = deleteLevels(line.file, shift.range, shift.count);
  tellWritten(line, "deleted " + levelsNamed(LevelRange{at, at + shift.count - 1}) + shiftPlace(line, shift), counts);
}

}  // namespace levels_tool
