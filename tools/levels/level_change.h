#pragma once
// Records of a data file changed as one: all of them, or, when a write
// fails or an ending signal arrives, none. A change locks every record it
// may write before the first write (a run of neighbouring levels under one
// lock), so that a wait for another program's lock still gives way to a
// signal while nothing is written; it keeps the file's length and the
// records as they were, and on the way out puts back each record written so
// far and cuts a file that grew back to its length, unless another program
// wrote past that length meanwhile. A file created for a change that is not
// kept is removed.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/level_file.h"

namespace levels_tool {

struct LevelWrite {
  int level = 0;
  LevelRecord record;
};

class LevelChange {
 public:
  // Locks the records of these levels for writing, then measures the file
  // and reads those records as they are now. Throws Failure, holding
  // nothing then.
  LevelChange(LevelFile& file, std::span<const int> levels);
  // Lets the locks go; a file created for the change stays only when it
  // was kept.
  ~LevelChange();
  LevelChange(const LevelChange&) = delete;
  LevelChange& operator=(const LevelChange&) = delete;

  // The file's length once the records were held.
  off_t oldSize() const { return oldSize_; }
  // A level's record as it was when the change began; std::out_of_range
  // for a level not of the change.
  const FileLevel& before(int level) const;

  // Writes the records in order, each whole, with the ending signals held
  // over all of them, and keeps the change. Throws the failed write's
  // Failure, or EndedBySignal, once every record written is put back, and
  // std::out_of_range, before any write, for a level not of the change.
  void write(std::span<const LevelWrite> writes);

 private:
  // The file as it was before writes[0..last]: its old length first, then
  // the records that lay in it, in reverse order.
  void putBack(std::span<const LevelWrite> writes, std::size_t last);
  // Where nothing but the written records and zeros lies past the old end,
  // the file is cut back to it and nobody writes past it until the change
  // ends; otherwise the written records' bytes past it are zeros again.
  void cutBack(std::span<const LevelWrite> written);
  // Whether from the old end to `fileEnd` nothing lies but the bytes of
  // these records and zeros.
  bool onlyWrittenPastOldEnd(std::span<const LevelWrite> written, off_t fileEnd) const;
  void cutToOldSize();
  void holdRun(off_t offset, off_t length, int level);
  // Every byte run held, let go.
  void letGo();

  LevelFile& file_;
  off_t oldSize_ = 0;
  // The change's levels, each once and by number, with their records as
  // they were.
  std::vector<FileLevel> before_;
  // The byte runs held, let go at the end.
  std::vector<std::pair<off_t, off_t>> held_;
  bool kept_ = false;
};

// The writes as one change of the file.
void writeLevels(LevelFile& file, std::span<const LevelWrite> writes);

}  // namespace levels_tool
