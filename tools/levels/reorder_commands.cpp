#include "tools/levels/reorder_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/planned_change.h"
#include "tools/levels/range_change_run.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

// The writes that change a record: those whose bytes differ from the
// level's as it was (bytes past the end as 0).
std::vector<LevelWrite> changing(const LevelChange& change, std::vector<LevelWrite> writes) {
  std::erase_if(writes, [&](const LevelWrite& write) { return write.record == change.before(write.level).record; });
  return writes;
}

// The records of `from` to the levels from `to` on, as copy writes them,
// and the levels of `from` that are not written empty.
ChangeCounts moveLevelRange(const CommandLine& line, LevelRange from, int to) {
  return changeLevels(line.file, sourcesAndTargets(from, to), [&](const LevelChange& change) {
    std::vector<LevelWrite> writes = rangeCopyWrites(line, change, from, to);
    // Moved onto itself: the sources are checked, nothing changes.
    if (to == from.first) return std::vector<LevelWrite>{};
    const int lastTarget = to + from.last - from.first;
    // In level order: the sources left behind empty, the targets filled.
    for (int level = from.first; level <= from.last; ++level) {
      if (level < to || level > lastTarget) writes.push_back({level, LevelRecord{}});
    }
    std::sort(writes.begin(), writes.end(), [](const LevelWrite& a, const LevelWrite& b) { return a.level < b.level; });
    return writes;
  }, orderForMove(to - from.first));
}

ChangeCounts swapLevels(const CommandLine& line, int a, int b) {
  const std::vector<int> levels{std::min(a, b), std::max(a, b)};
  return changeLevels(line.file, levels, [&](const LevelChange& change) {
    refuseMissing(line.command, change, a == b ? std::vector<int>{a} : levels, line.has(ALLOW_ABSENT));
    std::vector<LevelWrite> writes;
    if (a != b) {
      writes.push_back({levels[0], change.before(levels[1]).record});
      writes.push_back({levels[1], change.before(levels[0]).record});
    }
    return writes;
  });
}

// Levels shifted within `within`, N..L: levels N to L - count move
// `count` up and levels N to N + count - 1 become empty; refused, with
// nothing written, where a level pushed past L is not empty. No byte
// outside the records of N to L changes, and only the records that change
// are written.
ChangeCounts insertLevels(const CommandLine& line, LevelRange within, int count) {
  return changeLevels(line.file, levelsOf(within), [&](const LevelChange& change) {
    std::vector<int> pushedOut;
    for (int level = within.last - count + 1; level <= within.last; ++level) {
      if (change.before(level).record != LevelRecord{}) pushedOut.push_back(level);
    }
    if (!pushedOut.empty()) {
      throw Failure(line.command + ": " + levelsNamed(pushedOut) + (severalLevels(pushedOut) ? " are" : " is") +
                    " not empty and would be pushed past level " + std::to_string(within.last) +
                    "; nothing is changed");
    }
    std::vector<LevelWrite> writes;
    for (int level = within.first; level <= within.last; ++level) {
      writes.push_back({level, level < within.first + count ? LevelRecord{} : change.before(level - count).record});
    }
    return changing(change, std::move(writes));
  }, orderForMove(count));
}

// Levels N + count to L move `count` down over N to N + count - 1, and the
// levels freed at the end become empty; the file never grows.
ChangeCounts deleteLevels(const CommandLine& line, LevelRange within, int count) {
  return changeLevels(line.file, levelsOf(within), [&](const LevelChange& change) {
    std::vector<LevelWrite> writes;
    for (int level = within.first; level <= within.last; ++level) {
      const bool moves = level <= within.last - count;
      writes.push_back({level, moves ? change.before(level + count).record : LevelRecord{}});
    }
    return changing(change, std::move(writes));
  }, orderForMove(-count), Growth::Never);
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
  throw usageError(line, levels + " past the game's levels 1.." + std::to_string(LAST_GAME_LEVEL) +
                             ", within which a shift without a range stays; give the range to shift: " + line.command +
                             " N..L [COUNT]");
}

Shift shiftOperands(const CommandLine& line) {
  const std::string& first = line.operands[1];
  const bool ranged = first.find("..") != std::string::npos;
  Shift shift;
  if (ranged) {
    shift.range = rangeOperand(line, 1);
  } else {
    const int at = levelOperand(line, first);
    shift.range = {at, std::max(at, LAST_GAME_LEVEL)};
  }
  // Levels 1 and up only: the levels below 1 lie in the bytes before level
  // 1's record and never move.
  if (shift.range.first < 1) {
    throw usageError(line, "only levels 1 and up move, not " + std::to_string(shift.range.first) +
                               " (the levels below 1 lie before level 1's record)");
  }
  if (!ranged && shift.range.first > LAST_GAME_LEVEL) {
    refuseWithoutRange(line, "level " + std::to_string(shift.range.first) + " lies");
  }
  if (line.operands.size() < 3) return shift;
  const std::string& text = line.operands[2];
  const std::optional<int> count = parseLevelNumber(text);
  const int most = shift.range.last - shift.range.first + 1;
  if (!count || *count < 1) {
    throw usageError(line, "'" + text + "' is not a count of levels (a whole number from 1 to " + std::to_string(most) +
                               ")");
  }
  shift.count = *count;
  if (shift.count <= most) return shift;
  const long end = static_cast<long>(shift.range.first) + shift.count - 1;
  if (!ranged) {
    refuseWithoutRange(line, "levels " + std::to_string(shift.range.first) + " to " + std::to_string(end) + " reach");
  }
  throw usageError(line, levelCount(static_cast<std::size_t>(shift.count)) + " do not fit in " +
                             levelsNamed(shift.range) + " (" + std::to_string(most) + " at most)");
}

// "within levels 1..9 in gravlin.bin".
std::string shiftPlace(const CommandLine& line, const Shift& shift) {
  return " within " + levelsNamed(shift.range) + " in " + line.file;
}

}  // namespace

// Moving 2..6 to 4 empties only 2 and 3, since 4 to 6 are targets as well.
void runMove(const CommandLine& line) { runRangeChange(line, "moved", moveLevelRange); }

void runSwap(const CommandLine& line) {
  expectOperands(line, 2, 2, "two levels needed");
  const int a = levelOperand(line, line.operands[1]);
  const int b = levelOperand(line, line.operands[2]);
  const ChangeCounts counts = swapLevels(line, a, b);
  tellWritten(line, "swapped levels " + std::to_string(a) + " and " + std::to_string(b) + " in " + line.file, counts);
}

void runInsert(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level given");
  const Shift shift = shiftOperands(line);
  const ChangeCounts counts = insertLevels(line, shift.range, shift.count);
  tellWritten(line,
              "inserted " + levelCount(static_cast<std::size_t>(shift.count)) + " at level " +
                  std::to_string(shift.range.first) + shiftPlace(line, shift),
              counts);
}

void runDelete(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level given");
  const Shift shift = shiftOperands(line);
  const int at = shift.range.first;
  const ChangeCounts counts = deleteLevels(line, shift.range, shift.count);
  tellWritten(line, "deleted " + levelsNamed(LevelRange{at, at + shift.count - 1}) + shiftPlace(line, shift), counts);
}

}  // namespace levels_tool
