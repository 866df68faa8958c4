#include "tools/levels/batch_write.h"

#include <vector>

#include "tools/levels/file_levels.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

void writeLevels(LevelFile& file, std::span<const LevelWrite> writes) {
  std::vector<int> levels;
  levels.reserve(writes.size());
  for (const LevelWrite& write : writes) levels.push_back(write.level);
  const std::vector<FileLevel> before = readLevels(file, levels);
  std::size_t done = 0;
  try {
    for (; done < writes.size(); ++done) file.write(writes[done].level, writes[done].record);
  } catch (const Failure& failure) {
    // The file's old length first, which frees what the writes added; then
    // the records that lay in it, in reverse order, so that a level written
    // twice ends as it was.
    try {
      file.shrinkTo(file.size());
      for (std::size_t i = done + 1; i-- > 0;) {
        if (before[i].state() != RecordState::Absent) file.write(before[i].level, before[i].record);
      }
      file.shrinkTo(file.size());
    } catch (const Failure& undo) {
      throw Failure(std::string(failure.what()) + "; putting the file back failed too: " + undo.what());
    }
    throw Failure(std::string(failure.what()) + "; every level is put back as it was");
  }
}

}  // namespace levels_tool
