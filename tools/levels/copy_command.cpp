#include "tools/levels/copy_command.h"

#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/missing_levels.h"
#include "tools/levels/planned_change.h"
#include "tools/levels/range_change_run.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

// The records of `from` to the levels from `to` on, all read before the
// first is written, so that overlapping ranges copy as if through a buffer.
// A source the file does not hold whole is refused unless `allowAbsent`.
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

// The records of `from` in the data file `source` to the levels from `to`
// on in `file`, all or none. The source's records are read together under
// their lock and let go before the file's are locked for writing, so that
// copies between two files either way never wait for each other. Where
// `source` names the data file itself (another path, a link), it is a
// copyLevelRange, which never waits for a lock of its own.
ChangeCounts copyLevelsFrom(const std::string& file, const std::string& source, LevelRange from, int to,
                            bool allowAbsent) {
  std::vector<FileLevel> found;
  {
    LevelFile other(source, LevelFile::Use::Read);
    struct stat target {};
    if (::stat(file.c_str(), &target) == 0 && other.sameFileAs(target)) {
      other.close();
      return copyLevelRange(file, from, to, allowAbsent);
    }
    found = readLevels(other, levelsOf(from));
    other.close();
  }
  refuseMissing("copy: " + source, found, allowAbsent);
  std::vector<LevelWrite> writes;
  writes.reserve(found.size());
  for (const FileLevel& each : found) writes.push_back({to + each.level - from.first, each.record});
  LevelFile data(file, LevelFile::Use::Write);
  const ChangeCounts counts = writeLevels(data, writes);
  data.close();
  return counts;
}

}  // namespace

// A level is a range of one, in this file or, with --from, another.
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

}  // namespace levels_tool
