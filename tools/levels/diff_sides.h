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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "levels/record/record_layout.h"

namespace levels_tool {

struct SideLevel {
  int level = 0;
  LevelRecord record;       // bytes past a data file's end read as 0
  std::string_view source;  // the file it came from
};

// A data file's levels whose records lie at least in part in it, or a
// text's levels, each once, held by level in memory that does not grow
// with the texts or the file (a record a level at most).
class DiffSide {
 public:
  DiffSide(std::string name, bool dataFile) : name(std::move(name)), dataFile(dataFile) {}

  std::string name;  // as given
  bool dataFile = false;

  // The level, or nullopt when the side does not hold it.
  std::optional<SideLevel> find(int level) const;
  // The file that already gave the level, or nullptr.
  const std::string* sourceOf(int level) const;
  // From now on the levels come from this file.
  void from(std::string source) { sources_.push_back(std::move(source)); }
  // Room for the levels up to `highest` (a data file's last), in one
  // allocation.
  void makeRoom(int highest);
  // The level's record, from the last file named.
  void add(int level, const LevelRecord& record);

 private:
  std::vector<std::string> sources_;
  std::vector<LevelRecord> records_;  // by level, from the lowest
  std::vector<std::int32_t> held_;    // by level: its file in sources_, -1 for none
};

// Whether the argument is a level (a whole number, with a sign or
// without), not a path; "./3" is a path.
bool isLevelArgument(std::string_view argument);

// One level of a data file, held or not.
DiffSide readDataFileLevel(const std::string& dataFile, int level);
// The levels a path names. Throws Failure or TextRefused.
DiffSide readDiffSide(const std::string& path);

}  // namespace levels_tool
