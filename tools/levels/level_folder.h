#pragma once
// A folder that texts of levels are written into, each file replaced as a
// whole: written to a temporary file beside it, then renamed over it, so
// that a reader, or an export that ends early, finds it either old or new.
// The caller holds the ending signals, so that none comes between the
// temporary file's making and its rename.
#include <string>
#include <string_view>
#include <vector>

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

 private:
  std::string command_;
  std::string folder_;
};

}  // namespace levels_tool
