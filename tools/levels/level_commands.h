#pragma once
// What each command does, once its command line is read: the data file
// named by `file`, level numbers already in range. Failures throw Failure;
// a refused text's faults are reported as they are found and end in
// TextRefused.
#include <optional>
#include <string>
#include <vector>

#include "tools/levels/form/level_list.h"
#include "tools/levels/form/level_set.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/show_picture.h"

namespace levels_tool {

// Levels 1 to 9 and every further one whose record lies at least in part
// in the file, or the levels given; written as they are read.
void listLevels(const std::string& file, const std::optional<LevelSet>& levels, ListFormat format);
// One level's text form, or with `document` a document of all the levels.
// A level the file does not hold whole is refused unless `allowAbsent`.
void exportLevels(const std::string& file, const std::vector<int>& levels, bool document, bool allowAbsent);
// Reads a level's text form from `source` ("-" for standard input) and
// writes the record; with `check` only reads it. A refused text writes
// nothing.
void importLevel(const std::string& file, int level, const std::string& source, bool check);
// Reads a document of levels and writes every block, or none when any block
// is refused or a write fails; with `check` only reads it.
void importDocument(const std::string& file, const std::string& source, bool check);
void copyLevel(const std::string& file, int from, int to, bool allowAbsent);
// Empty records, flag 0, all of them or none.
void clearLevels(const std::string& file, const std::vector<int>& levels);
// The level for people; with `ruler` the editor's columns and rows around it.
void showLevel(const std::string& file, int level, ColourWhen colour, bool allowAbsent, bool ruler);
// `out` "-" is standard output.
void renderLevels(const std::string& file, const std::vector<int>& levels, const std::string& out,
                  const SheetOptions& options);

}  // namespace levels_tool
