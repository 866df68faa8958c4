#pragma once
// Levels moved about in a data file: a range copied or moved, two levels
// swapped, levels shifted up to make room or down to close a gap. Each is
// one change of the file (level_change.h): every record it reads and
// writes locked first, then all of it written, or none. Each tells what
// the change did; nothing to write changes nothing.
#include <string>

#include "tools/levels/form/level_number.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

// The records of `from` to the levels from `to` on, all read before the
// first is written, so that overlapping ranges copy as if through a buffer.
// A source the file does not hold whole is refused unless `allowAbsent`.
// A range of one level is a change of one record, which takes no journal.
ChangeCounts copyLevelRange(const std::string& file, LevelRange from, int to, bool allowAbsent);
// The records of `from` in the data file `source` to the levels from `to`
// on in `file`, all or none. The source's records are read together under
// their lock and let go before the file's are locked for writing, so that
// copies between two files either way never wait for each other. Where
// `source` names the data file itself (another path, a link), it is a
// copyLevelRange, which never waits for a lock of its own.
ChangeCounts copyLevelsFrom(const std::string& file, const std::string& source, LevelRange from, int to,
                            bool allowAbsent);
// The same, and the levels of `from` that are not written empty.
ChangeCounts moveLevelRange(const std::string& file, LevelRange from, int to, bool allowAbsent);
ChangeCounts swapLevels(const std::string& file, int a, int b, bool allowAbsent);

// Levels shifted within `within`, N..L: levels N to L - count move
// `count` up and levels N to N + count - 1 become empty; refused, with
// nothing written, where a level pushed past L is not empty. No byte
// outside the records of N to L changes, and only the records that change
// are written.
ChangeCounts insertLevels(const std::string& file, LevelRange within, int count);
// Levels N + count to L move `count` down over N to N + count - 1, and the
// levels freed at the end become empty; the file never grows.
ChangeCounts deleteLevels(const std::string& file, LevelRange within, int count);

}  // namespace levels_tool
