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
// A source the file does not hold whole is refused unless --allow-absent.
ChangeCounts copyLevelRange(const CommandLine& line, LevelRange from, int to) {
  if (from.first == from.last) {
    // One record: the source read under its own lock, and the target a
    // change of one record, which needs no journal.
    LevelFile data(line.file, LevelFile::Use::Write);
    const FileLevel source = readLevels(data, std::span(&from.first, 1)).front();
    refuseMissing(line.command, std::span(&source, 1), line.has(ALLOW_ABSENT));
    const LevelWrite write{to, source.record};
    const ChangeCounts counts = writeLevels(data, std::span(&write, 1));
    data.close();
    return counts;
  }
  return changeLevels(
      line.file, sourcesAndTargets(from, to),
      [&](const LevelChange& change) { return rangeCopyWrites(line, change, from, to); }, orderForMove(to - from.first));
}

// The records of `from` in the data file `source` to the levels from `to`
// on in `file`, all or none. The source's records are read together under
// their lock and let go before the file's are locked for writing, so that
// copies between two files either way never wait for each other. Where
// `source` names the data file itself (another path, a link), it is a
// copyLevelRange, which never waits for a lock of its own.
ChangeCounts copyLevelsFrom(const CommandLine& line, const std::string& source, LevelRange from, int to) {
  std::vector<FileLevel> found;
  {
    LevelFile other(source, LevelFile::Use::Read);
    struct stat target {};
    if (::stat(line.file.c_str(), &target) == 0 && other.sameFileAs(target)) {
      other.close();
      return copyLevelRange(line, from, to);
    }
    found = readLevels(other, levelsOf(from));
    other.close();
  }
  refuseMissing(line.command + ": " + source, found, line.has(ALLOW_ABSENT));
  std::vector<LevelWrite> writes;
  writes.reserve(found.size());
  for (const FileLevel& each : found) writes.push_back({to + each.level - from.first, each.record});
  LevelFile data(line.file, LevelFile::Use::Write);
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
        [&source](const CommandLine& copy, LevelRange from, int to) { return copyLevelsFrom(copy, source, from, to); },
        source);
    return;
  }
  runRangeChange(line, "copied", copyLevelRange);
}

}  // namespace levels_tool
