#include "tools/levels/form/conflict_markers.h"

#include <string>

namespace levels_tool {

namespace {

constexpr std::size_t MARKER_LENGTH = 7;

}  // namespace

bool isConflictMarker(const TextLine& line) {
  const std::string_view content = line.content;
  if (content.size() < MARKER_LENGTH) return false;
  const char mark = content[0];
  if (mark != '<' && mark != '|' && mark != '=' && mark != '>') return false;
  if (content.find_first_not_of(mark) < MARKER_LENGTH) return false;
  return content.size() == MARKER_LENGTH || isBlank(content[MARKER_LENGTH]);
}

std::optional<TextFault> conflictMarkerUpTo(std::span<const TextLine> lines, std::size_t from, int through) {
  for (std::size_t i = from; i < lines.size() && lines[i].number <= through; ++i) {
    if (isConflictMarker(lines[i])) {
      return TextFault{lines[i].number, 1,
                       "a conflict marker ('" + std::string(lines[i].content.substr(0, MARKER_LENGTH)) +
                           "') is still here; keep one version of the level and delete the markers and the others"};
    }
  }
  return std::nullopt;
}

}  // namespace levels_tool
