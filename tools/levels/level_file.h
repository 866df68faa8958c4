#pragma once
// The data file as the records of its levels. Only a regular file is a data
// file (a symbolic link to one is followed): a directory, FIFO, socket or
// device of that name is refused before a byte is read or written, and
// opening never blocks. Reading never creates or changes the file; writing
// creates a missing file and changes exactly the 89 bytes of a record.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "levels/record/record_layout.h"

namespace levels_tool {

class LevelFile {
 public:
  enum class Use { Read, Write };

  // Throws Failure with the reason.
  LevelFile(std::string path, Use use);
  ~LevelFile();
  LevelFile(const LevelFile&) = delete;
  LevelFile& operator=(const LevelFile&) = delete;

  // The file's length when it was opened.
  std::int64_t size() const { return static_cast<std::int64_t>(status_.st_size); }
  // The record of a level; bytes at or beyond the end count as 0.
  LevelRecord read(int level) const;
  // Up to `length` bytes from `offset`, fewer where the file ends.
  std::vector<std::uint8_t> readBytes(std::int64_t offset, std::size_t length) const;
  // The 89 record bytes at the level's offset; a shorter file grows to end
  // at the record's last byte.
  void write(int level, const LevelRecord& record);
  // Cuts the file back to `length` bytes, undoing a write that made it longer.
  void shrinkTo(std::int64_t length);
  // Closes and reports a failed close (the last chance to hear of a
  // delayed write error).
  void close();

  // Whether a path names this same file.
  bool sameFileAs(const struct stat& other) const;

 private:
  std::string path_;
  int descriptor_ = -1;
  struct stat status_ {};
};

// "a directory", "a FIFO", ... for a file that is not a regular one.
std::string fileKind(mode_t mode);

}  // namespace levels_tool
