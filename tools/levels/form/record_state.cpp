/*
 * Tells from a data file's length and the offsets of its records how much of a level's record the
 * file holds, down to the single cell.
 */
#include "tools/levels/form/record_state.h"

#include <algorithm>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"

namespace levels_tool {

int recordBytesInFile(int level, std::int64_t fileSize) {
  const std::int64_t inside = fileSize - recordOffset(level);
  // The difference is negative for a record that starts past the end, and larger than a record
  // when more data follows.
  return static_cast<int>(std::clamp<std::int64_t>(inside, 0, static_cast<std::int64_t>(RECORD_BYTES)));
}

int lastLevelInFile(std::int64_t fileSize) {
  // From the stride, then mended where the editor's offsets round.
  std::int64_t level = (fileSize - 1 - recordOffset(0)) / LEVEL_STRIDE;
  // Starts one above the estimate, so that the loop only has to step down. The lower bound, one
  // below the lowest level, is the answer when no record starts inside the file.
  level = std::clamp<std::int64_t>(level + 1, LOWEST_LEVEL - 1, HIGHEST_LEVEL);
  while (level >= LOWEST_LEVEL && recordOffset(static_cast<int>(level)) >= fileSize) --level;
  return static_cast<int>(level);
}

RecordState FileLevel::state() const {
  if (bytesInFile == 0) return RecordState::Absent;
  return bytesInFile == static_cast<int>(RECORD_BYTES) ? RecordState::Present : RecordState::Partial;
}

// With 5 bytes in the file, the flag and bitmap bytes 0 to 3 are held.
bool FileLevel::holdsCell(int x, int y) const {
  // The flag byte comes first, then the bitmap.
  return 1 + static_cast<int>(bitmapByteOf(cellNumber(x, y))) < bytesInFile;
}

std::string_view stateName(RecordState state) {
  switch (state) {
    case RecordState::Present:
      return "present";
    case RecordState::Partial:
      return "partial";
    case RecordState::Absent:
      break;
  }
  return "absent";
}

}  // namespace levels_tool
