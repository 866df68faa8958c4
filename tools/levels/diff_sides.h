#pragma once
// What an argument of `diff` names, read as levels. A whole number is a
// level of the data file. Anything else is a path: a folder's texts of
// levels, or a file. A file whose first 64 KiB hold no control byte but tab,
// line feed and carriage return, and whose first line past comments and
// empty lines opens a level's text (a `level` or `flag` line or a row), is
// a text; any other file is a data file (which holds zero bytes wherever no
// level lies). A text is a document of levels, or one level's text named
// for its level, as import takes them, and a faulty one is refused as
// import refuses it.
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"

namespace levels_tool {

struct SideLevel {
  int level = 0;
  LevelRecord record;  // bytes past a data file's end read as 0
  std::string source;  // the file it came from
  bool partial = false;  // a data file's end cuts its record short
};

struct DiffSide {
  std::string name;  // as given
  bool dataFile = false;
  // A data file's levels whose records lie at least in part in it, a
  // text's levels; by level, each once.
  std::vector<SideLevel> levels;

  // The level, or nullptr when the side does not hold it.
  const SideLevel* find(int level) const;
};

// Whether the argument is a level (a whole number, with a sign or
// without), not a path; "./3" is a path.
bool isLevelArgument(std::string_view argument);

// One level of a data file, held or not.
DiffSide readDataFileLevel(const std::string& dataFile, int level);
// The levels a path names. Throws Failure or TextRefused.
DiffSide readDiffSide(const std::string& path);

}  // namespace levels_tool
