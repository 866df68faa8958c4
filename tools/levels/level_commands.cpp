/*
 * Runs the list, export, clear, show and render commands on one data file. A command that reads
 * opens a LevelFile, has readLevels fetch the records into memory and closes the file before its
 * output is finished; list does so in runs, the others in one go. Export and show then pass what
 * was read to refuseMissing, so that a refusal comes before any output. Only clearLevels opens the
 * file for writing. Results go to standard output, a folder of text files or pictures.
 */
#include "tools/levels/level_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "tools/levels/store/ending_signals.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/form/level_file_name.h"
#include "tools/levels/store/level_folder.h"
#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/picture_output.h"
#include "tools/levels/store/progress_report.h"
#include "tools/levels/store/sheet_png.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

constexpr int LISTED_FIRST = 1;
constexpr int LISTED_ALWAYS = 9;

// List reads and writes its levels this many at a time, so that what it
// holds does not grow with the file.
constexpr std::size_t LISTED_RUN = 4096;

// The levels a bare `list` shows.
LevelSet listedByDefault(std::int64_t fileSize) {
  // Steps on while the next record starts before the end of the file, so a record cut short still
  // counts: when the file ends inside level 12's record, 10, 11 and 12 pass and 13 stops the loop.
  int last = LISTED_ALWAYS;
  while (last < HIGHEST_LEVEL && recordOffset(last + 1) < fileSize) ++last;
  LevelSet levels;
  levels.add({LISTED_FIRST, last});
  return levels;
}

FileLevel readOne(const std::string& file, int level) {
  LevelFile data(file, LevelFile::Use::Read);
  FileLevel found = readLevels(data, std::span(&level, 1)).front();
  data.close();
  return found;
}

}  // namespace

// Sorts out the absent and the partial levels and builds at most one fault for each kind, so that
// one message names them all.
void refuseMissing(const std::string& command, std::span<const FileLevel> levels, bool allowAbsent) {
  if (allowAbsent) return;
  std::vector<int> absent;
  std::vector<int> partial;
  for (const FileLevel& level : levels) {
    if (level.state() == RecordState::Absent) absent.push_back(level.level);
    if (level.state() == RecordState::Partial) partial.push_back(level.level);
  }
  // "level 20 is", "levels 21..30 are".
  const auto subject = [](const std::vector<int>& named, std::string_view one, std::string_view several) {
    return levelsNamed(named) + std::string(severalLevels(named) ? several : one);
  };
  // The partial level comes before the absent ones in the file.
  std::vector<std::string> faults;
  if (!partial.empty()) {
    faults.push_back(subject(partial, " is only in part in the file (the file ends inside its record)",
                             " are only in part in the file (the file ends inside their records)"));
  }
  if (!absent.empty()) {
    faults.push_back(subject(absent, " is not in the file (it starts past its end)",
                             " are not in the file (they start past its end)"));
  }
  if (faults.empty()) return;
  // With a single fault, front and back are the same entry, so back is added only for two: partial
  // level 20 comes first, then absent levels 21..30.
  throw Failure(command + ": " + faults.front() + (faults.size() > 1 ? "; " + faults.back() : ""));
}

void listLevels(const std::string& file, const std::optional<LevelSet>& given, ListFormat format) {
  LevelFile data(file, LevelFile::Use::Read);
  // The given set is read where it is; only the default one is made.
  std::optional<LevelSet> byDefault;
  if (!given) byDefault = listedByDefault(data.size());
  const LevelSet& levels = given ? *given : *byDefault;
  // Both start at the wrong end, so the first range sets both of them.
  int lowest = HIGHEST_LEVEL;
  int highest = LOWEST_LEVEL;
  for (const LevelRange& range : levels.ranges()) {
    lowest = std::min(lowest, range.first);
    highest = std::max(highest, range.last);
  }
  // The extent of the whole set is needed up front: the first line fixes the layout, and early
  // lines may be out before the last levels are read.
  const TableColumns columns = tableColumns(lowest, highest);
  std::string out = listStart(format, columns);
  bool first = true;
  std::vector<int> run;
  run.reserve(LISTED_RUN);
  const auto listRun = [&] {
    for (const FileLevel& each : readLevels(data, run)) {
      const ListedLevel listed{each.level, recordOffset(each.level), each.state(), each.record.flag,
                               each.record.setCellCount()};
      out += listedLevel(listed, format, first, columns);
      first = false;
    }
    run.clear();
    writeWhenFull(out);
  };
  for (const LevelRange& range : levels.ranges()) {
    for (int level = range.first; level <= range.last; ++level) {
      run.push_back(level);
      if (run.size() == LISTED_RUN) listRun();
    }
  }
  // What is left after the full runs: 5000 levels make one run of 4096 in the loop and one of 904
  // here.
  listRun();
  data.close();
  writeStandardOutput(out + listEnd(format, first));
}

void exportLevels(const std::string& file, const std::vector<int>& levels, bool document, bool allowAbsent) {
  LevelFile data(file, LevelFile::Use::Read);
  const std::vector<FileLevel> found = readLevels(data, levels);
  data.close();
  // Every level is checked before a byte goes out.
  refuseMissing("export", found, allowAbsent);
  // The plain form writes the first level only, so the list must not be empty.
  if (!document) {
    writeStandardOutput(levelText(found.front().record));
    return;
  }
  std::string out;
  addDocument(found, out);
  writeStandardOutput(out);
}

void addDocument(std::span<const FileLevel> levels, std::string& out) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // The index decides, not whether out is empty, since writeWhenFull may have emptied it between
    // two blocks.
    if (i > 0) out += BLOCK_SEPARATOR;
    out += levelBlock(levels[i].level, levels[i].record);
    writeWhenFull(out);
  }
}

void exportSplit(const std::string& file, const std::vector<int>& levels, const std::string& folder,
                 const SplitOptions& options) {
  LevelFile data(file, LevelFile::Use::Read);
  const std::vector<FileLevel> found = readLevels(data, levels);
  data.close();
  refuseMissing("export", found, options.allowAbsent);
  // Comes after the check, so that a refused export does not touch the folder.
  LevelFolder into("export", folder);
  // Held over the whole export and looked at between two files, so that
  // a signal never leaves a temporary file or a file cut short.
  EndingSignalsHeld held;
  ProgressReport progress("exporting levels", found.size(), options.quiet);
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
    // Looked at after the last file too, so a signal during that one ends the export before
    // anything is pruned.
    if (const int sig = held.pending()) endBy(sig);
    progress.advance(i + 1);
  }
  progress.finish();
  if (options.prune) {
    std::vector<bool> exported(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1));
    for (int level : levels) exported[static_cast<std::size_t>(level - LOWEST_LEVEL)] = true;
    for (const std::string& name : into.fileNames()) {
      const std::optional<int> level = levelOfWrittenName(name);
      // A name that gives no level is left alone. With levels 3 and 5 exported and files for 3, 4
      // and 5 in the folder, only the file for 4 goes.
      if (!level || exported[static_cast<std::size_t>(*level - LOWEST_LEVEL)]) continue;
      into.remove(name);
      if (const int sig = held.pending()) endBy(sig);
    }
  }
  into.finish();
}

ChangeCounts clearLevels(const std::string& file, const std::vector<int>& levels) {
  std::vector<LevelWrite> writes;
  writes.reserve(levels.size());
  for (int level : levels) writes.push_back({level, LevelRecord{}});
  LevelFile data(file, LevelFile::Use::Write);
  // One call takes the whole set, which is what lets it be all or none; a call for each level
  // could stop halfway.
  const ChangeCounts counts = writeLevels(data, writes);
  data.close();
  return counts;
}

void showLevel(const std::string& file, int level, ColourWhen colour, bool allowAbsent, bool ruler) {
  const FileLevel found = readOne(file, level);
  refuseMissing("show", std::span(&found, 1), allowAbsent);
  writeStandardOutput(levelPicture(found, {colourWanted(colour), ruler}));
}

void renderLevels(const std::string& file, const std::vector<int>& levels, const std::vector<RenderedSheet>& sheets,
                  bool quiet) {
  LevelFile data(file, LevelFile::Use::Read);
  const std::vector<FileLevel> tiles = readLevels(data, levels);
  for (const RenderedSheet& sheet : sheets) {
    struct stat existing {};
    // Compared by device and inode, so a link or another spelling of the path is caught too. A
    // name that stat cannot find passes. The loop covers every sheet before the first one is
    // written.
    if (sheet.out != "-" && ::stat(sheet.out.c_str(), &existing) == 0 && data.sameFileAs(existing)) {
      throw Failure("render: " + sheet.out + ": is the data file; the picture would overwrite it");
    }
  }
  data.close();
  ProgressReport progress("rendering levels", tiles.size(), quiet);
  for (const RenderedSheet& sheet : sheets) {
    // The page counts positions in the list of levels, not level numbers, and must lie within it.
    const std::span<const FileLevel> drawn = std::span(tiles).subspan(sheet.page.first, sheet.page.count);
    const PictureWriter write = [&](int descriptor) {
      // The count of done levels starts again with each sheet; adding the page's start turns it
      // into one over the whole render, so 20 levels into a page that starts at 100 reports 120.
      return writeSheetPng(descriptor, drawn, sheet.options,
                           [&](std::size_t done) { progress.advance(sheet.page.first + done); });
    };
    if (sheet.out == "-") {
      writePictureToStandardOutput(write);
    } else {
      replacePicture(sheet.out, write);
    }
  }
  progress.finish();
}

}  // namespace levels_tool
