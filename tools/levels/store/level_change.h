#pragma once
// Records of a data file changed as one: all of them, or none, also when a
// write fails, an ending signal arrives or the program is killed. Each step
// is done before the next begins. A change of one record takes no journal:
// it makes room, writes the record once under its lock and has it on disk
// (writeAlone). A change of more records takes the file's rollback
// journal (journal_file.h) and then locks every record it may write (a run
// of neighbouring levels under one lock), so that a wait for another
// program's lock still gives way to a signal while nothing is written; it
// reads the file's length and the bytes of each run. To write, it first
// writes the journal, which holds the records' old and new bytes, and has
// it on disk with its folder entry; then it makes room, writes the records
// and has the data file on disk (and its folder entry, where it created the
// file); then it removes the journal and has that on disk, and only then is
// it done. A failure or a signal puts the records back from the journal
// before the journal goes; a kill leaves the journal for the next writing
// command to put back. A file created for a change that is not kept is
// removed.
//
// A run is written as one span: its records and the few bytes between
// them, which are written back as they were read under the run's lock.
// Room for each span is made once, before its first byte goes out, and the
// ending signals are held once over the whole change and looked at between
// pieces of whole records.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/store/change_journal.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/store/journal_file.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/removed_on_signal.h"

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
  // every record written is put back; Failure, with nothing written, when
  // the journal cannot be written; and std::out_of_range, before any write,
  // for a level not of the change.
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
  // Lays the writes into each run's span, the levels written into
  // `levels` from the lowest up; what it would change.
  ChangeCounts layOutAndCount(std::span<const LevelWrite> writes, Growth growth, std::vector<int>& levels);
  // Room for the run's span: true when it is made, false where the file
  // system cannot make room; on a shortage a Failure that names the first
  // level it leaves no room for.
  bool makeRoom(const Run& run);
  // The journal of the laid writes: each level written, its bytes before
  // and after.
  ChangeJournal journalOf(const std::vector<int>& written) const;
  // Makes room for each span and writes it in pieces, in `order`.
  void writeSpans(class EndingSignalsHeld& held, WriteOrder order);
  // The records back from the journal, on disk, and the journal gone.
  void putBack(const ChangeJournal& journal);
  // The one record of a change without a journal: room first, one write,
  // on disk before it is done; a short write puts its bytes back, and an
  // ending signal during it ends the program once it is whole.
  void writeAlone(const Run& run);
  void holdRun(off_t offset, off_t length, int level);

  LevelFile& file_;
  // An ending signal while the change waits for locks removes its empty
  // journal before it ends the program.
  RemovedOnSignal removedOnSignal_;
  // Only for a change of more than one record.
  std::optional<JournalSlot> journal_;
  off_t oldSize_ = 0;
  // In level order, apart by at least one level.
  std::vector<Run> runs_;
  // The byte runs held, let go at the end.
  std::vector<std::pair<off_t, off_t>> held_;
  bool kept_ = false;
};

// The writes as one change of the file.
ChangeCounts writeLevels(LevelFile& file, std::span<const LevelWrite> writes);

// A written level counted into `counts`: added where it was not in the file
// whole, changed where its bytes were others than `after`.
void countWritten(const FileLevel& before, std::span<const std::uint8_t> after, ChangeCounts& counts);

}  // namespace levels_tool
