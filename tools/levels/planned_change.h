#pragma once
// A change of the file planned from its records as they were, as the
// commands that move levels about make it (level_change.h): every record
// it reads and writes locked first, then all of it written, or none.
#include <string>
#include <vector>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/level_file.h"

namespace levels_tool {

std::vector<int> levelsOf(LevelRange range);

// The change's levels: the sources and where they go.
std::vector<int> sourcesAndTargets(LevelRange from, int to);

// The sources as they were, for refuseMissing.
void refuseMissing(const std::string& command, const LevelChange& change, const std::vector<int>& sources,
                   bool allowAbsent);

// The writes that copy the records of `from`, as they were, to the levels
// from `to` on; a source the file does not hold whole is refused, told of
// the command, unless --allow-absent.
std::vector<LevelWrite> rangeCopyWrites(const CommandLine& line, const LevelChange& change, LevelRange from, int to);

// One change of the file over `levels`: the writes `plan` makes of the
// records as they were (it may refuse, writing nothing), or, where it makes
// none, the file as it was (and one created for it removed).
template <typename Plan>
ChangeCounts changeLevels(const std::string& file, const std::vector<int>& levels, Plan plan, WriteOrder order = {},
                          Growth growth = Growth::Allowed) {
  LevelFile data(file, LevelFile::Use::Write);
  ChangeCounts counts;
  {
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

}  // namespace levels_tool
