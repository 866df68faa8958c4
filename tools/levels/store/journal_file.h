#pragma once
// The data file's rollback journal on disk: NAME-journal beside the data
// file's resolved target, so that a symbolic link and its target find the
// same one. One change of several records at a time holds it, locked for
// writing from before it locks its records to its end: a journal whose
// lock is free was left by a writer that no longer runs, and is put back
// by the next writing command (or `recover`) before it reads a record.
// Where the file system keeps no locks, a live writer cannot be told from
// a dead one, and a journal found there is never acted on.
#include <sys/types.h>

#include <string>

#include "tools/levels/store/change_journal.h"

namespace levels_tool {

// The journal's name for the data file `dataPath`. Throws Failure when the
// links cannot be followed.
std::string journalPathOf(const std::string& dataPath);

// A change's journal, from its making to its removal.
class JournalSlot {
 public:
  // Makes the journal, empty, and locks it; where another change's journal
  // is there, waits for that change to end, or puts it back first when its
  // writer is gone. `mode` is the data file's. A journal that cannot be made
  // fails the write, before anything is written; a change with nothing to
  // write needs none.
  JournalSlot(const std::string& dataPath, mode_t mode);
  // A journal not removed stays only once it holds a whole change that may
  // have begun; an empty or unfinished one is removed.
  ~JournalSlot();
  JournalSlot(const JournalSlot&) = delete;
  JournalSlot& operator=(const JournalSlot&) = delete;

  const std::string& path() const { return path_; }
  // The journal written, on disk, and its folder entry with it: from now on
  // a kill leaves a journal that puts the change back. Throws Failure (the
  // data file untouched) when it cannot be.
  void write(ChangeJournal& journal);
  // The journal gone, and its folder's entries on disk. Throws Failure.
  void remove();

 private:
  std::string path_;
  int descriptor_ = -1;
  int unmade_ = 0;  // why the journal could not be made
  bool written_ = false;
};

// Any journal of the data file whose writer is gone put back (one cut
// short, which was never acted on, removed), with a line on standard error
// that says so, whatever -q says; the change of a writer that still runs is
// waited for. Throws Failure where a journal is there that cannot be acted
// on: on a file system without locks, or one that belongs to another file.
// Nothing is done where the data file does not exist; `recover` tells
// whether anything was found.
bool settleJournal(const std::string& dataPath);

// For a command that only reads: Failure naming the journal where a change
// of the data file was cut short and waits to be put back.
void refuseUnsettledJournal(const std::string& dataPath);

}  // namespace levels_tool
