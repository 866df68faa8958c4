#pragma once
// What each command does, once its command line is read: the data file
// named by `file`, level numbers already in range. Failures throw Failure;
// a refused text's faults are reported as they are found and end in
// TextRefused.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/levels/form/level_list.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/form/level_set.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/form/sheet_pages.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/show_picture.h"

namespace levels_tool {

// Source levels the file does not hold whole, unless they may be read as
// empty: a Failure told of the command that names every one of them, as
// ranges.
void refuseMissing(const std::string& command, std::span<const FileLevel> levels, bool allowAbsent);

// Levels 1 to 9 and every further one whose record lies at least in part
// in the file, or the levels given; written as they are read.
void listLevels(const std::string& file, const std::optional<LevelSet>& levels, ListFormat format);
// One level's text form, or with `document` a document of all the levels.
// A level the file does not hold whole is refused unless `allowAbsent`.
void exportLevels(const std::string& file, const std::vector<int>& levels, bool document, bool allowAbsent);
// The levels as a document's blocks into `out`, which goes to standard
// output whenever it is full; the rest stays in `out`.
void addDocument(std::span<const FileLevel> levels, std::string& out);
struct SplitOptions {
  bool allowAbsent = false;
  // The folder's files of the names levelFileName() writes for levels not
  // exported are removed once every level's file is in place.
  bool prune = false;
  bool quiet = false;  // no progress line
};
// Each level's text form, exactly as a one-level export writes it, in a
// file of its own in `folder` (made when missing), named by
// levelFileName(). A file that holds that text already is left as it is
// (its bytes and times); any other is replaced through a temporary file
// renamed over it, so that it is either old or new; an ending signal ends
// the export between two files. Every level is checked before the first
// file is written.
void exportSplit(const std::string& file, const std::vector<int>& levels, const std::string& folder,
                 const SplitOptions& options);
// Empty records, flag 0, all of them or none.
ChangeCounts clearLevels(const std::string& file, const std::vector<int>& levels);
// The level for people; with `ruler` the editor's columns and rows around it.
void showLevel(const std::string& file, int level, ColourWhen colour, bool allowAbsent, bool ruler);
// One picture of a render: its name ("-" for standard output), its levels
// and its layout.
struct RenderedSheet {
  std::string out;
  SheetPage page;
  SheetOptions options;
};
// The levels read once, then each sheet written in turn; unless `quiet`, a
// progress line over all of their levels shows on a terminal.
void renderLevels(const std::string& file, const std::vector<int>& levels, const std::vector<RenderedSheet>& sheets,
                  bool quiet);

}  // namespace levels_tool
