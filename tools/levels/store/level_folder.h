#pragma once
// A folder that texts of levels are written into, each file replaced as a
// whole (files/whole_files.h): written to a temporary file beside it, on
// disk, then renamed over it, so that a reader, an export that ends early or
// a power cut finds it either old or new. The folder's name takes the rule
// a picture's name takes: another user's symbolic link in a sticky folder
// anyone may write is not followed. The caller holds the ending signals, so
// that none comes between the temporary file's making and its rename.
#include <string>
#include <string_view>
#include <vector>

#include "files/whole_files.h"

namespace levels_tool {

class LevelFolder {
 public:
  // Makes the folder when it is missing; throws Failure, told of the
  // command, when it cannot, or when the name is not a folder.
  LevelFolder(std::string command, std::string folder);

  // The file `name` in the folder holds `text` from now on, with the
  // permissions files::replacementMode gives it.
  void replace(const std::string& name, std::string_view text);
  // Whether `name` is a regular file of the folder (not a link) that holds
  // exactly `text`: one that need not be replaced.
  bool holds(const std::string& name, std::string_view text) const;
  // The names of the folder's entries, but its folders.
  std::vector<std::string> fileNames() const;
  void remove(const std::string& name);
  // The folder's entries on disk, once the files are replaced.
  void finish();

 private:
  std::string command_;
  std::string folder_;  // as given, ending in '/'
  std::string target_;  // where its links lead, then ending in '/'
  files::WholeFiles files_;
};

}  // namespace levels_tool
