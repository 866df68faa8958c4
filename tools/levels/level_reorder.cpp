/*
 * Works out each reordering as a list of levels with their new records, then has the list written
 * as one change. Where the records come from the file being changed, changeLevels opens it, sets
 * up a LevelChange over the levels involved and lets a plan build the list from the records as
 * they were before. A plan that throws does so before anything is written, and an empty list skips
 * the write. A copy of one level, or out of another file, reads its sources first and goes through
 * writeLevels instead.
 */
#include "tools/levels/level_reorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/level_commands.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// Both ends are counted: 3 to 5 gives 3, 4, 5. A range must not run backwards, as the count is
// turned into an unsigned size.
std::vector<int> levelsOf(LevelRange range) {
  std::vector<int> levels(static_cast<std::size_t>(range.last - range.first + 1));
  std::iota(levels.begin(), levels.end(), range.first);
  return levels;
}

// The sources as they were, for refuseMissing.
void refuseMissing(const std::string& command, const LevelChange& change, const std::vector<int>& sources,
                   bool allowAbsent) {
  std::vector<FileLevel> levels;
  for (int source : sources) levels.push_back(change.before(source));
  refuseMissing(command, levels, allowAbsent);
}

// The change's levels: the sources and where they go.
std::vector<int> sourcesAndTargets(LevelRange from, int to) {
  // Ranges that overlap leave levels in the list twice: 3 to 5 going to 4 gives 3, 4, 5, 4, 5, 6.
  std::vector<int> levels = levelsOf(from);
  const std::vector<int> targets = levelsOf({to, to + from.last - from.first});
  levels.insert(levels.end(), targets.begin(), targets.end());
  return levels;
}

// The writes that change a record: those whose bytes differ from the
// level's as it was (bytes past the end as 0).
std::vector<LevelWrite> changing(const LevelChange& change, std::vector<LevelWrite> writes) {
  // When this drops every write, changeLevels takes the empty list as nothing to do.
  std::erase_if(writes, [&](const LevelWrite& write) { return write.record == change.before(write.level).record; });
  return writes;
}

// One change of the file over `levels`: the writes `plan` makes of the
// records as they were (it may refuse, writing nothing), or, where it makes
// none, the file as it was (and one created for it removed).
template <typename Plan>
ChangeCounts changeLevels(const std::string& file, const std::vector<int>& levels, Plan plan, WriteOrder order = {},
                          Growth growth = Growth::Allowed) {
  LevelFile data(file, LevelFile::Use::Write);
  ChangeCounts counts;
  {
    // The change has a block of its own so that it is over before the file is closed.
    LevelChange change(data, levels);
    const std::vector<LevelWrite> writes = plan(change);
    if (!writes.empty()) {
      counts = change.write(writes, order, growth);
    } else {
      counts.oldSize = counts.newSize = change.oldSize();
    }
  }
  data.close();
  return counts;
}

}  // namespace

ChangeCounts copyLevelRange(const std::string& file, LevelRange from, int to, bool allowAbsent) {
  if (from.first == from.last) {
    // One record: the source read under its own lock, and the target a
    // change of one record, which needs no journal.
    LevelFile data(file, LevelFile::Use::Write);
    const FileLevel source = readLevels(data, std::span(&from.first, 1)).front();
    refuseMissing("copy", std::span(&source, 1), allowAbsent);
    const LevelWrite write{to, source.record};
    const ChangeCounts counts = writeLevels(data, std::span(&write, 1));
    data.close();
    return counts;
  }
  return changeLevels(file, sourcesAndTargets(from, to), [&](const LevelChange& change) {
    const std::vector<int> sources = levelsOf(from);
    refuseMissing("copy", change, sources, allowAbsent);
    std::vector<LevelWrite> writes;
    for (int source : sources) writes.push_back({to + source - from.first, change.before(source).record});
    return writes;
  }, orderForMove(to - from.first));
}

ChangeCounts copyLevelsFrom(const std::string& file, const std::string& source, LevelRange from, int to,
                            bool allowAbsent) {
  std::vector<FileLevel> found;
  {
    LevelFile other(source, LevelFile::Use::Read);
    struct stat target {};
    // A data file that is not there yet makes stat fail and so counts as a different file.
    if (::stat(file.c_str(), &target) == 0 && other.sameFileAs(target)) {
      other.close();
      return copyLevelRange(file, from, to, allowAbsent);
    }
    found = readLevels(other, levelsOf(from));
    other.close();
  }
  // Comes before the data file is opened for writing, so a refusal here cannot create it.
  refuseMissing("copy: " + source, found, allowAbsent);
  std::vector<LevelWrite> writes;
  writes.reserve(found.size());
  for (const FileLevel& each : found) writes.push_back({to + each.level - from.first, each.record});
  LevelFile data(file, LevelFile::Use::Write);
  const ChangeCounts counts = writeLevels(data, writes);
  data.close();
  return counts;
}

ChangeCounts moveLevelRange(const std::string& file, LevelRange from, int to, bool allowAbsent) {
  return changeLevels(file, sourcesAndTargets(from, to), [&](const LevelChange& change) {
    const std::vector<int> sources = levelsOf(from);
    refuseMissing("move", change, sources, allowAbsent);
    std::vector<LevelWrite> writes;
    if (to != from.first) {
      const int lastTarget = to + from.last - from.first;
      // In level order: the sources left behind empty, the targets filled.
      for (int level : sources) {
        // A source that is also a target is left out, so no level is written twice: 3 to 5 moved
        // to 4 empties only 3 and fills 4 to 6.
        if (level < to || level > lastTarget) writes.push_back({level, LevelRecord{}});
      }
      for (int source : sources) writes.push_back({to + source - from.first, change.before(source).record});
      // Matters for a move down: 3 to 5 moved to 2 lists the emptied 5 first and then 2, 3, 4.
      std::sort(writes.begin(), writes.end(), [](const LevelWrite& a, const LevelWrite& b) { return a.level < b.level; });
    }
    return writes;
  }, orderForMove(to - from.first));
}

ChangeCounts swapLevels(const std::string& file, int a, int b, bool allowAbsent) {
  const std::vector<int> levels{std::min(a, b), std::max(a, b)};
  return changeLevels(file, levels, [&](const LevelChange& change) {
    // With a equal to b, levels holds that level twice, so a list of one is checked instead; the
    // swap then writes nothing.
    refuseMissing("swap", change, a == b ? std::vector<int>{a} : levels, allowAbsent);
    std::vector<LevelWrite> writes;
    if (a != b) {
      writes.push_back({levels[0], change.before(levels[1]).record});
      writes.push_back({levels[1], change.before(levels[0]).record});
    }
    return writes;
  });
}

ChangeCounts insertLevels(const std::string& file, LevelRange within, int count) {
  return changeLevels(file, levelsOf(within), [&](const LevelChange& change) {
    std::vector<int> pushedOut;
    // The last count levels have nowhere to go: in 3 to 7 with count 2 they are 6 and 7. count
    // must not exceed the range's length, or this would ask for levels before within.first, which
    // the change was not given.
    for (int level = within.last - count + 1; level <= within.last; ++level) {
      if (change.before(level).record != LevelRecord{}) pushedOut.push_back(level);
    }
    if (!pushedOut.empty()) {
      throw Failure("insert: " + levelsNamed(pushedOut) + (severalLevels(pushedOut) ? " are" : " is") +
                    " not empty and would be pushed past level " + std::to_string(within.last) +
                    "; nothing is changed");
    }
    std::vector<LevelWrite> writes;
    for (int level = within.first; level <= within.last; ++level) {
      // In 3 to 7 with count 2, levels 3 and 4 become empty and 5, 6, 7 take the old 3, 4, 5.
      writes.push_back({level, level < within.first + count ? LevelRecord{} : change.before(level - count).record});
    }
    return changing(change, std::move(writes));
  }, orderForMove(count));
}

ChangeCounts deleteLevels(const std::string& file, LevelRange within, int count) {
  return changeLevels(file, levelsOf(within), [&](const LevelChange& change) {
    std::vector<LevelWrite> writes;
    for (int level = within.first; level <= within.last; ++level) {
      // In 3 to 7 with count 2, levels 3, 4, 5 take the old 5, 6, 7, and 6 and 7 become empty. The
      // test also keeps level + count within the levels the change was given.
      const bool moves = level <= within.last - count;
      writes.push_back({level, moves ? change.before(level + count).record : LevelRecord{}});
    }
    return changing(change, std::move(writes));
  }, orderForMove(-count), Growth::Never);
}

}  // namespace levels_tool
