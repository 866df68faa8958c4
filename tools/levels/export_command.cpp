#include "tools/levels/export_command.h"

#include <optional>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/document_output.h"
#include "tools/levels/missing_levels.h"
#include "tools/levels/form/level_file_name.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/store/ending_signals.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/level_folder.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/progress_report.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

// One level's text form, or with `document` a document of all the levels.
// A level the file does not hold whole is refused unless --allow-absent.
void exportLevels(const CommandLine& line, const std::vector<int>& levels, bool document) {
  LevelFile data(line.file, LevelFile::Use::Read);
  const std::vector<FileLevel> found = readLevels(data, levels);
  data.close();
  // Every level is checked before a byte goes out.
  refuseMissing(line.command, found, line.has(ALLOW_ABSENT));
  if (!document) {
    writeStandardOutput(levelText(found.front().record));
    return;
  }
  std::string out;
  addDocument(found, out);
  writeStandardOutput(out);
}

// Each level's text form, exactly as a one-level export writes it, in a
// file of its own in `folder` (made when missing), named by
// levelFileName(). A file that holds that text already is left as it is
// (its bytes and times); any other is replaced through a temporary file
// renamed over it, so that it is either old or new; an ending signal ends
// the export between two files. Every level is checked before the first
// file is written. With --prune the folder's files of the names
// levelFileName() writes for levels not exported are removed once every
// level's file is in place; with --quiet no progress line shows.
void exportSplit(const CommandLine& line, const std::vector<int>& levels, const std::string& folder) {
  LevelFile data(line.file, LevelFile::Use::Read);
  const std::vector<FileLevel> found = readLevels(data, levels);
  data.close();
  refuseMissing(line.command, found, line.has(ALLOW_ABSENT));
  LevelFolder into(line.command, folder);
  // Held over the whole export and looked at between two files, so that
  // a signal never leaves a temporary file or a file cut short.
  EndingSignalsHeld held;
  ProgressReport progress("exporting levels", found.size(), line.has(QUIET));
  // Each file placed so far is on disk, the folder's entries too, however
  // the export ends.
  const auto endBy = [&into](int sig) {
    into.finish();
    throw EndedBySignal{sig};
  };
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::string name = levelFileName(found[i].level);
    const std::string text = levelText(found[i].record);
    if (!into.holds(name, text)) into.replace(name, text);
    if (const int sig = held.pending()) endBy(sig);
    progress.advance(i + 1);
  }
  progress.finish();
  if (line.has(PRUNE)) {
    std::vector<bool> exported(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1));
    for (int level : levels) exported[static_cast<std::size_t>(level - LOWEST_LEVEL)] = true;
    for (const std::string& name : into.fileNames()) {
      const std::optional<int> level = levelOfWrittenName(name);
      if (!level || exported[static_cast<std::size_t>(*level - LOWEST_LEVEL)]) continue;
      into.remove(name);
      if (const int sig = held.pending()) endBy(sig);
    }
  }
  into.finish();
}

}  // namespace

void runExport(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const std::vector<int> levels = levelsOperands(line, 1).levels();
  if (const GivenOption* split = line.last(SPLIT)) {
    exportSplit(line, levels, *split->value);
    return;
  }
  if (line.has(PRUNE)) throw usageError(line, "--prune needs --split DIR, the folder it prunes");
  // One level as it is; several, or a range, as a document.
  const bool document = line.operands.size() > 2 || line.operands[1].find("..") != std::string::npos;
  exportLevels(line, levels, document);
}

}  // namespace levels_tool
