#pragma once
// What an argument of `diff` names, read as levels. A whole number is a
// level of the data file. Anything else is a path: a folder's texts of
// levels, or a file. A file whose first 64 KiB hold no control byte but tab,
// line feed and carriage return, and whose first line past comments and
// empty lines opens a level's text (a `level` or `flag` line or a row), is
// a text; any other file is a data file (which holds zero bytes wherever no
// level lies). A text is a document of levels, or one level's text named
// for its level, as import takes them, and a faulty one is refused as
// import refuses it; its byte lines (textconv's) give the bytes outside the
// records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/outside_bytes.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/store/level_file.h"

namespace levels_tool {

struct SideLevel {
  int level = 0;
  LevelRecord record;       // bytes past a data file's end read as 0
  std::string_view source;  // the file it came from
  bool partial = false;     // a data file's end cuts its record short
};

// A data file's levels whose records lie at least in part in it, read a
// window of them at a time as the comparison walks up, or a text's levels,
// each once, held by level: memory that does not grow with the file, and
// for texts a record a level at most.
class DiffSide {
 public:
  DiffSide(std::string name, bool dataFile);
  DiffSide(DiffSide&&) noexcept;
  ~DiffSide();

  std::string name;  // as given
  bool dataFile = false;
  // The bytes outside the records: a data file's, or those a text's byte
  // lines give (the rest 0); nothing for texts without byte lines.
  std::optional<OutsideBytes> outside;
  std::string outsideSource;  // the file they came from

  // The level, or nullopt when the side does not hold it.
  std::optional<SideLevel> find(int level) const;
  // The file that gave the level, or nullptr when the side does not hold it.
  const std::string* sourceOf(int level) const;

  // A text's levels: from now on they come from this file.
  void from(std::string source) { sources_.push_back(std::move(source)); }
  // The level's record, from the last file named.
  void add(int level, const LevelRecord& record);
  // A data file's levels: those of this open file.
  void readFrom(std::unique_ptr<LevelFile> file);

 private:
  std::vector<std::string> sources_;
  std::vector<LevelRecord> records_;  // a text's, by level from the lowest
  std::vector<std::int32_t> held_;    // by level: its file in sources_, -1 for none
  std::unique_ptr<LevelFile> file_;   // a data file's
  int last_ = 0;                      // its last level
  mutable int windowFirst_ = 0;       // the levels read last, from this one
  mutable std::vector<FileLevel> window_;
};

// Whether the argument is a level (a whole number, with a sign or
// without), not a path; "./3" is a path.
bool isLevelArgument(std::string_view argument);

// The levels a path names, and the bytes outside the records where it tells
// them; with `dataFile`, those of the data file it names, whatever that
// holds. Throws Failure or TextRefused, told of the command.
DiffSide readDiffSide(const std::string& command, const std::string& path, bool dataFile = false);

}  // namespace levels_tool
