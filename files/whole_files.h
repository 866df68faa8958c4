#pragma once
// Files of a folder replaced whole: each written to a temporary file beside
// its name (".NAME.XXXXXX"), which is on disk before it is renamed over the
// name, and the folder's entries on disk once the renames are done. A
// reader finds each file as it was or whole and new, and a power cut after
// the end leaves neither an empty file nor an old one. A temporary file not
// renamed is removed on every way out.
#include <sys/types.h>

#include <string>
#include <vector>

namespace files {

class WholeFiles {
 public:
  explicit WholeFiles(std::string folder);
  // Removes the temporary file of a file begun and not placed.
  ~WholeFiles();
  WholeFiles(const WholeFiles&) = delete;
  WholeFiles& operator=(const WholeFiles&) = delete;

  // Begins the file `name` of the folder: a temporary file beside it, with
  // the permissions `mode`; its descriptor, open for writing, or -1 with
  // errno. One file at a time.
  int begin(const std::string& name, mode_t mode);
  // The begun file's temporary name, for a signal handler to remove.
  const char* temporary() const { return temporary_.data(); }
  // The begun file's bytes on disk, its descriptor closed, and the file
  // renamed over its name: 0, or the error number with the temporary file
  // removed.
  int place();
  // The begun file given up: its descriptor closed, its temporary file
  // removed.
  void discard();
  // Once the files are placed: the folder's entries on disk. 0 or the
  // error number.
  int finish();

 private:
  std::string folder_;
  std::string name_;
  std::vector<char> temporary_;  // with its terminating 0; empty when none
  int descriptor_ = -1;
};

}  // namespace files
