#pragma once
// The data file as the records of its levels. Only a regular file is a data
// file (a symbolic link to one is followed): a directory, FIFO, socket or
// device of that name is refused before a byte is read or written, and
// opening never blocks. Reading never creates or changes the file; writing
// creates a missing file and changes exactly the 89 bytes of a record, or,
// when it fails, none of them (a file it created for it is removed again).
// Each record read or written is locked for that time against the other
// programs that lock (the editor too), and no ending signal cuts a write
// short: one that arrives during it ends the program right after it.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <span>
#include <utility>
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
  // at the record's last byte. Throws EndedBySignal after a whole write
  // when an ending signal arrived during it.
  void write(int level, const LevelRecord& record);
  // After a change that is not kept, first thing: where nothing but these
  // levels' records and zeros lies past size(), the file is cut back to it
  // and no other program writes past it until endChange (true); where
  // another has written past it meanwhile, or holds a lock there, the length
  // stays and these records' bytes past it are zeros again (false). Throws
  // Failure.
  bool cutBack(std::span<const int> levels);
  // The file back to size() bytes once more, after cutBack gave true and a
  // record that the old end cut short was written back whole.
  void cutBackAgain();
  // Several writes as one change: the records of these levels are locked
  // for writing until endChange (a run of neighbouring levels under one
  // lock), all before anything is written, so that a wait for another
  // program's lock still gives way to a signal. size() is then the length
  // with those held. Meanwhile reads and writes take no lock of their own,
  // and a file this one created stays only when the change is kept. Throws
  // Failure, holding nothing then.
  void beginChange(std::vector<int> levels);
  void endChange(bool kept);
  // Closes and reports a failed close (the last chance to hear of a
  // delayed write error).
  void close();

  // Whether a path names this same file.
  bool sameFileAs(const struct stat& other) const;

 private:
  void openForWriting();
  // A failed write leaves no file behind that this one created.
  void removeIfCreated();
  [[noreturn]] void failWrite(int level, int error, bool inPart);

  std::string path_;
  int descriptor_ = -1;
  // The file this one created, by its resolved name, until a write took.
  std::string created_;
  // The byte runs a change holds, while it lasts.
  std::vector<std::pair<off_t, off_t>> changeRuns_;
  bool inChange_ = false;
  struct stat status_ {};
};

// "a directory", "a FIFO", ... for a file that is not a regular one.
std::string fileKind(mode_t mode);

}  // namespace levels_tool
