#include "tools/levels/batch_write.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "tools/levels/ending_signals.h"
#include "tools/levels/file_levels.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

// The file as it was before writes[0..last] were made: its old length first
// (cutBack), which frees what the writes added, then the records that lay in it, in
// reverse order, so that a level written twice ends as it was. A signal
// that comes meanwhile waits: the file is put back first.
void putBack(LevelFile& file, std::span<const FileLevel> before, std::size_t last) {
  std::vector<int> written;
  for (std::size_t i = 0; i <= last; ++i) written.push_back(before[i].level);
  const bool cut = file.cutBack(written);
  for (std::size_t i = last + 1; i-- > 0;) {
    if (before[i].state() == RecordState::Absent) continue;
    try {
      file.write(before[i].level, before[i].record);
    } catch (const EndedBySignal&) {
      // Written whole; the first signal already ends the program.
    }
  }
  if (cut) file.cutBackAgain();  // past what a record cut short by the old end added
}

// The change's records held from here to the end of the scope; a file
// created for a change that is not kept is removed again.
class ChangeHeld {
 public:
  ChangeHeld(LevelFile& file, std::vector<int> levels) : file_(file) { file_.beginChange(std::move(levels)); }
  ~ChangeHeld() { file_.endChange(kept_); }
  ChangeHeld(const ChangeHeld&) = delete;
  ChangeHeld& operator=(const ChangeHeld&) = delete;
  void keep() { kept_ = true; }

 private:
  LevelFile& file_;
  bool kept_ = false;
};

}  // namespace

void writeLevels(LevelFile& file, std::span<const LevelWrite> writes) {
  std::vector<int> levels;
  levels.reserve(writes.size());
  for (const LevelWrite& write : writes) levels.push_back(write.level);
  // Every record held before the signals are: a wait for another program's
  // lock gives way to a signal while nothing is written yet.
  ChangeHeld change(file, levels);
  const std::vector<FileLevel> before = readLevels(file, levels);
  // Held over all the writes, not only over each: a signal between two
  // records would otherwise end the program with only some of them written.
  EndingSignalsHeld held;
  std::size_t done = 0;
  try {
    for (; done < writes.size(); ++done) file.write(writes[done].level, writes[done].record);
    if (const int sig = held.release()) throw EndedBySignal{sig};
    change.keep();
  } catch (const Failure& failure) {
    try {
      putBack(file, before, done);
    } catch (const Failure& undo) {
      throw Failure(std::string(failure.what()) + "; putting the file back failed too: " + undo.what());
    }
    throw Failure(std::string(failure.what()) + "; every level is put back as it was");
  } catch (const EndedBySignal&) {
    // Every record up to `done` is written whole; all of them go back.
    putBack(file, before, std::min(done, writes.size() - 1));
    throw;
  } catch (const std::bad_alloc&) {
    // In the room the shortage gave back.
    putBack(file, before, std::min(done, writes.size() - 1));
    throw;
  }
}

}  // namespace levels_tool
