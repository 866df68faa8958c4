#pragma once
// The names of the texts of single levels in a folder. Written as
// level-NNNNN.txt, the number padded to five digits so that the names sort
// in level order; level 0 is level-00000.txt, and the levels below it are
// level--N.txt (level--1.txt to level--76.txt, two digits), which sort
// before every other where names sort byte by byte, nearest to 0 first.
// Read from level-N.txt or N.txt, with or without padding and sign.
#include <optional>
#include <string>
#include <string_view>

namespace levels_tool {

inline constexpr std::string_view LEVEL_TEXT_SUFFIX = ".txt";

std::string levelFileName(int level);

// The level a file's name gives (its folder left out), or nothing.
std::optional<int> levelOfFileName(std::string_view path);

// The level whose name levelFileName() writes is exactly `name` (no folder),
// or nothing: "level-00007.txt" is level 7, "level-7.txt" and "7.txt" are
// not written names.
std::optional<int> levelOfWrittenName(std::string_view name);

}  // namespace levels_tool
