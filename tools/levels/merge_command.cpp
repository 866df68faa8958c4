/*
 * Reads the operands of a merge into one request, has mergeDataFiles carry it out and tells the
 * summary. What is left in conflict is then named in a single line on standard error. A merge
 * without conflicts returns plainly; conflicts and failures leave by exceptions that carry their
 * exit status.
 */
#include "tools/levels/merge_command.h"

#include <exception>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/word_series.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/merge_files.h"
#include "tools/levels/store/standard_output.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

// As git takes a driver's status: 0 merged cleanly, 1 conflicts left, and
// 2 for a merge that could not be done, ours left as it was.
constexpr int MERGE_CONFLICTS = 1;
constexpr int MERGE_TROUBLE = 2;

// The last offset is inclusive: offset 7264 with length 3 gives "7264..7266", with length 1 just
// "7264".
std::string byteRun(const ByteConflict& conflict) {
  const std::int64_t last = conflict.offset + conflict.length - 1;
  return std::to_string(conflict.offset) + (last > conflict.offset ? ".." + std::to_string(last) : "");
}

// "conflicts in gravlin.bin: levels 20 and 31, bytes 7264..7266 and the
// length; ..."
std::string conflictsLine(const MergeRequest& request, const MergeResult& result) {
  std::vector<std::string> parts;
  if (!result.conflictLevels.empty()) parts.push_back(levelsNamed(result.conflictLevels));
  if (!result.byteConflicts.empty()) {
    std::vector<std::string> runs;
    for (const ByteConflict& conflict : result.byteConflicts) runs.push_back(byteRun(conflict));
    parts.push_back((runs.size() == 1 && result.byteConflicts.front().length == 1 ? "byte " : "bytes ") + wordSeries(runs));
  }
  if (result.lengthConflict) parts.push_back("the file's length");
  std::string line = "conflicts in " + request.name + ": " + wordSeries(parts) + "; ";
  // Conflicts in bytes or length alone get no import command, only the document's name.
  if (result.conflictLevels.empty()) return line + "see " + request.document;
  return line + "resolve them in " + request.document + ", then: gravlin-levels -f " + request.name + " import " +
         request.document;
}

}  // namespace

void runMerge(const CommandLine& line) {
  // The count leaves out slot 0 of the operands: the three files stand at 1 to 3, so a size above
  // 4 means that the path was given.
  expectOperands(line, 3, 4, "BASE, OURS and THEIRS needed, as git's %O %A %B, and the path %P");
  MergeRequest request;
  request.base = line.operands[1];
  request.ours = line.operands[2];
  request.theirs = line.operands[3];
  request.name = line.operands.size() > 4 ? line.operands[4] : request.ours;
  request.document = request.name + ".conflict";
  request.cells = line.has(CELLS);
  request.inner = line.has(INNER);
  request.quiet = line.has(QUIET);
  MergeResult result;
  try {
    result = mergeDataFiles(request);
  } catch (const Failure&) {
    // Status 2 keeps a merge that failed apart from one that left conflicts, which git reads from
    // 1.
    throw Trouble{std::current_exception(), MERGE_TROUBLE};
  }
  // Told before the conflicts are looked at, so a merge that leaves some still gives its summary.
  tellWritten(line, "merged " + request.name, result.counts);
  if (!result.conflicts()) return;
  writeErrorLine(conflictsLine(request, result));
  throw EndedWithStatus{MERGE_CONFLICTS};
}

}  // namespace levels_tool
