#pragma once
// How much of a level's record a data file of a given length holds.
#include <cstdint>
#include <string_view>

#include "levels/record/record_layout.h"

namespace levels_tool {

// Present: the whole record lies in the file; partial: the end of the file
// cuts it short; absent: it starts at or past the end.
enum class RecordState { Present, Partial, Absent };

std::string_view stateName(RecordState state);
// The record's bytes inside the file, 0 to 89.
int recordBytesInFile(int level, std::int64_t fileSize);
// The file's last level: the highest one whose record lies at least in part
// in a file of that length; below the lowest level when none does.
int lastLevelInFile(std::int64_t fileSize);

// A level as read from a data file: its record (bytes past the end read
// as 0) and how much of it the file holds.
struct FileLevel {
  int level = 0;
  LevelRecord record;
  int bytesInFile = static_cast<int>(RECORD_BYTES);  // 0 to 89
  RecordState state() const;
  // Whether the file holds the byte of cell (x, y); one it does not reads as
  // an empty cell.
  bool holdsCell(int x, int y) const;
};

}  // namespace levels_tool
