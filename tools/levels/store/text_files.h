#pragma once
// The files a text operand names: the file itself, or a folder's texts of
// levels (its *.txt files, names that start with '.' left out) in name
// order.
#include <string>
#include <string_view>
#include <vector>

namespace levels_tool {

// What a text is that is no document and is not named for a level.
inline constexpr std::string_view NO_LEVEL_TEXT =
    "neither a document of levels (a block starts with a line 'level N') nor a text of one level named for its "
    "level (level-00007.txt or 7.txt)";

struct TextFile {
  std::string path;
  // Found in a folder, not named: only a regular file is read, and opening
  // it never waits (a FIFO of that name is refused, not waited on).
  bool inFolder = false;
};

// "-" and anything but a folder stand for themselves. Throws Failure, told
// of the command, for a folder that cannot be read or holds no such text.
std::vector<TextFile> textFilesOf(const std::string& command, const std::string& operand);

}  // namespace levels_tool
