/*
 * Recognises a leftover marker line by its first characters and gives a fault that tells how to
 * resolve it; any other line gives nullopt.
 */
#include "tools/levels/form/conflict_markers.h"

#include <string>

namespace levels_tool {

namespace {

constexpr std::size_t MARKER_LENGTH = 7;

}  // namespace

std::optional<TextFault> conflictMarkerFault(const TextLine& line) {
  const std::string_view content = line.content;
  if (content.size() < MARKER_LENGTH) return std::nullopt;
  const char mark = content[0];
  if (mark != '<' && mark != '|' && mark != '=' && mark != '>') return std::nullopt;
  // A line of marks alone gives npos and passes; eight '=' pass here too but stop at the next
  // test, as the eighth is no blank.
  if (content.find_first_not_of(mark) < MARKER_LENGTH) return std::nullopt;
  if (content.size() > MARKER_LENGTH && !isBlank(content[MARKER_LENGTH])) return std::nullopt;
  return TextFault{line.number, 1,
                   "a conflict marker ('" + std::string(content.substr(0, MARKER_LENGTH)) +
                       "') is still here; keep one version of the level and delete the markers and the others"};
}

}  // namespace levels_tool
