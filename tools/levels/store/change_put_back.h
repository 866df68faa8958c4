#pragma once
// A change of several records undone from its journal, after a failure, an
// ending signal or a kill: each record whose every byte is its old or its
// new byte is the change's own (a write torn at a page boundary included)
// and goes back whole; one with any other byte was written by another
// program since, and stays as it is. The file is cut back to its old length
// where everything past it is the change's own or the room it made (zeros);
// otherwise it keeps its length, and the change's own records past the old
// end read as zeros again. The caller holds the records and what lies past
// the old end; nothing here needs memory that grows with the file.
#include <string>
#include <vector>

#include "tools/levels/store/change_journal.h"

namespace levels_tool {

struct PutBack {
  std::size_t own = 0;       // records that are the change's own
  std::vector<int> foreign;  // levels another program wrote since
  bool backToOldLength = false;  // the file ends where it ended before
};

// Throws Failure, named after `path`, when a read or write fails; and
// std::bad_alloc for the list of foreign levels. `mayCut` false: the
// length stays whatever lies past the old end.
PutBack putBackChange(int descriptor, const std::string& path, const ChangeJournal& journal, bool mayCut);

}  // namespace levels_tool
