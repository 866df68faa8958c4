#pragma once
// A merge of three data files, as git's merge driver does it: the base
// and the two sides read (each only as far as needed at once, so that what
// is held does not grow with them beyond a few bytes a level), merged level
// by level and by runs of the other bytes, and the result written whole
// over ours, through a temporary file renamed over it, its mode kept.
// Conflicts go to a document of their own (conflict_document.h), which
// replaces an older one; a clean merge removes a document a merge wrote
// before. Nothing is written when a file cannot be read.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levels/form/byte_merge.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

struct MergeRequest {
  std::string base;
  std::string ours;
  std::string theirs;
  std::string name;      // ours as messages name it: the path in the work tree, or ours
  std::string document;  // where conflicts are written
  bool cells = false;    // a level both sides changed merged cell by cell
  // An inner merge of a criss-cross history: a conflict takes the base's
  // version, and no document is written or removed.
  bool inner = false;
  bool quiet = false;    // no progress line on a terminal
};

struct MergeResult {
  ChangeCounts counts;  // against ours
  std::vector<int> conflictLevels;
  std::vector<ByteConflict> byteConflicts;
  bool lengthConflict = false;

  bool conflicts() const { return !conflictLevels.empty() || !byteConflicts.empty() || lengthConflict; }
};

// Throws Failure, ours then left as it was.
MergeResult mergeDataFiles(const MergeRequest& request);

}  // namespace levels_tool
