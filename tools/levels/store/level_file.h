#pragma once
// The data file as the records of its levels. Only a regular file is a data
// file (a symbolic link to one is followed): a directory, FIFO, socket or
// device of that name is refused before a byte is read or written, and
// opening never blocks. Reading never creates or changes the file; opening
// for writing creates a missing file, which a change of its records
// (level_change.h) keeps or removes again. Each record read is locked for
// that time against the other programs that lock (the editor too). Before
// anything else, opening for
// writing puts back a change that a kill cut short (journal_file.h), and
// opening for reading refuses to read such a file.
#include <sys/stat.h>

#include <cstdint>
#include <span>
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

  // A read on its own locks its bytes for its time. One of a change does
  // not: the change holds the records already (a lock of the read's own
  // would let them go when it ends).
  enum class Held { ForThisCall, AlreadyByCaller };

  // The file's length when it was opened, or when last measured.
  std::int64_t size() const { return static_cast<std::int64_t>(status_.st_size); }
  // size() from now on is the file's present length (another program may
  // have made it longer since it was opened), where it can be looked at.
  void measure();
  // The record of a level; bytes at or beyond the end count as 0.
  LevelRecord read(int level, Held held = Held::ForThisCall) const;
  // Up to `length` bytes from `offset`, fewer where the file ends.
  std::vector<std::uint8_t> readBytes(std::int64_t offset, std::size_t length, Held held = Held::ForThisCall) const;
  // The same into a buffer of the caller's; gives how many bytes it read.
  std::size_t readInto(std::int64_t offset, std::span<std::uint8_t> into, Held held = Held::ForThisCall) const;
  // A file this one created is kept from now on, or removed now.
  void keepIfCreated() { created_.clear(); }
  void removeIfCreated();
  // Whether this one created the file.
  bool created() const { return madeHere_; }
  // What was written on disk, and where this one created the file, its
  // folder entry. Throws Failure.
  void sync();
  // sync()'s error number, 0 when it took.
  int syncError() const;
  // The file's mode, device and inode, as it was opened.
  mode_t mode() const { return status_.st_mode; }
  dev_t device() const { return status_.st_dev; }
  ino_t inode() const { return status_.st_ino; }

  const std::string& path() const { return path_; }
  int descriptor() const { return descriptor_; }
  // Throws the Failure of a lock on the level's record that `error` refused.
  [[noreturn]] void failLock(int level, int error) const;
  // Closes and reports a failed close (the last chance to hear of a
  // delayed write error).
  void close();

  // Whether a path names this same file.
  bool sameFileAs(const struct stat& other) const;

 private:
  void openForWriting();

  std::string path_;
  int descriptor_ = -1;
  // The file this one created, by its resolved name, until a write took.
  std::string created_;
  bool madeHere_ = false;
  Use use_;
  struct stat status_ {};
};

// "a directory", "a FIFO", ... for a file that is not a regular one.
std::string fileKind(mode_t mode);

}  // namespace levels_tool
