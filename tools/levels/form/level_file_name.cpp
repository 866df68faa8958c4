#include "tools/levels/form/level_file_name.h"

#include <cstdio>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

namespace {

constexpr std::string_view PREFIX = "level-";

}  // namespace

std::string levelFileName(int level) {
  char number[16];
  if (level < 0) {
    // The sign is written apart so that the padding counts digits only: -5 gives level--05.txt.
    std::snprintf(number, sizeof number, "-%02d", -level);
  } else {
    std::snprintf(number, sizeof number, "%05d", level);
  }
  return std::string(PREFIX) + number + std::string(LEVEL_TEXT_SUFFIX);
}

std::optional<int> levelOfFileName(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  if (!name.ends_with(LEVEL_TEXT_SUFFIX)) return std::nullopt;
  name.remove_suffix(LEVEL_TEXT_SUFFIX.size());
  // The prefix takes its own dash along, so a dash still left is the number's sign.
  if (name.starts_with(PREFIX)) name.remove_prefix(PREFIX.size());
  return parseLevelNumber(name);
}

std::optional<int> levelOfWrittenName(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  const std::optional<int> level = levelOfFileName(name);
  if (!level || levelFileName(*level) != name) return std::nullopt;
  return level;
}

}  // namespace levels_tool
