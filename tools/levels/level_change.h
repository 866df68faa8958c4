#pragma once
// Records of a data file changed as one: all of them, or, when a write
// fails or an ending signal arrives, none. A change locks every record it
// may write before the first write (a run of neighbouring levels under one
// lock), so that a wait for another program's lock still gives way to a
// signal while nothing is written; it keeps the file's length and the bytes
// of each run as they were, and on the way out puts back each run written
// so far and cuts a file that grew back to its length, unless another
// program wrote past that length meanwhile. A file created for a change
// that is not kept is removed.
//
// A run is written as one span: its records and the few bytes between
// them, which are written back as they were read under the run's lock.
// Room for each span is made once, before its first byte goes out, and the
// ending signals are held once over the whole change and looked at between
// pieces of whole records.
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

// The order a change's records go out in. Where records move up, from the
// highest down, and where they move down, from the lowest up, each write
// at most as many records as they move: no record is overwritten before it
// is copied, so that at no moment is a level's only copy in the file gone.
struct WriteOrder {
  bool downward = false;
  int pieceRecords = 4096;  // the most records one write takes
};
// For records that move `distance` levels, up where it is above 0.
WriteOrder orderForMove(long distance);

// Whether a change may make the file longer. One that may not writes no
// byte past the file's old end; what it lays there must be zeros, as the
// file reads there already.
enum class Growth { Allowed, Never };

// What a kept change did, as its summary tells it.
struct ChangeCounts {
  std::size_t levels = 0;   // each level written once however often given
  std::size_t changed = 0;  // held before, and other bytes now
  std::size_t added = 0;    // not in the file before (absent or partial)
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
  bool created = false;  // the file was made for the change
};

class LevelChange {
 public:
  // Locks the records of these levels for writing, then measures the file
  // and reads those runs as they are now. Throws Failure, holding nothing
  // then.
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
  FileLevel before(int level) const;

  // Writes the records, a level given twice ending as its last, and keeps
  // the change. Throws the failed write's Failure, or EndedBySignal, once
  // every record written is put back, and std::out_of_range, before any
  // write, for a level not of the change.
  ChangeCounts write(std::span<const LevelWrite> writes, WriteOrder order = {}, Growth growth = Growth::Allowed);

 private:
  struct Run {
    int first = 0;  // levels first..last, neighbours
    int last = 0;
    std::vector<std::uint8_t> old;  // the run's bytes before its old end
    // What the change writes: the span from the first written record to
    // the end of the last, and its bytes.
    off_t from = 0;
    off_t to = 0;
    std::vector<std::uint8_t> bytes;
  };

  const Run& runOf(int level) const;
  std::vector<Run>::iterator runOf(int level);
  // Lays the writes into each run's span; what it would change.
  ChangeCounts lay(std::span<const LevelWrite> writes, Growth growth);
  // Room for the run's span: true when it is made, false where the file
  // system cannot make room; on a shortage a Failure that names the first
  // level it leaves no room for.
  bool makeRoom(const Run& run);
  // Makes room for each span and writes it in pieces, in `order`; the
  // runs touched so far (room made, written whole or in part) are marked
  // in `touched`.
  void writeSpans(class EndingSignalsHeld& held, WriteOrder order, std::vector<bool>& touched);
  // The file as it was before the touched runs: its old length first, then
  // the bytes that lay in it.
  void putBack(const std::vector<bool>& touched);
  // Where nothing but the touched spans and zeros lies past the old end,
  // the file is cut back to it and nobody writes past it until the change
  // ends; otherwise the touched spans' bytes past it are zeros again.
  void cutBack(const std::vector<bool>& touched);
  // Whether from the old end to `fileEnd` nothing lies but the bytes of
  // the touched spans and zeros.
  bool onlyWrittenPastOldEnd(const std::vector<bool>& touched, off_t fileEnd) const;
  void cutToOldSize();
  void holdRun(off_t offset, off_t length, int level);

  LevelFile& file_;
  off_t oldSize_ = 0;
  // In level order, apart by at least one level.
  std::vector<Run> runs_;
  // The byte runs held, let go at the end.
  std::vector<std::pair<off_t, off_t>> held_;
  bool kept_ = false;
};

// The writes as one change of the file.
ChangeCounts writeLevels(LevelFile& file, std::span<const LevelWrite> writes);

// One record on its own, as LevelFile::write writes it: an ending signal
// during it ends the program once it is whole.
ChangeCounts writeLevel(LevelFile& file, const LevelWrite& write);

}  // namespace levels_tool
