#include "tools/levels/form/level_number.h"

#include <algorithm>

#include "levels/record/record_layout.h"

namespace levels_tool {

std::optional<int> parseLevelNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign is no number.
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping here also keeps the value from overflowing: at most 100000 enters the next step,
    // which makes at most 1000009. 100000 itself is refused by the range test below.
    if (value > HIGHEST_LEVEL + 1L) return std::nullopt;  // already out of range, however it goes on
  }
  if (negative) value = -value;
  if (value < LOWEST_LEVEL || value > HIGHEST_LEVEL) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<LevelRange> parseLevelRange(std::string_view text) {
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    const std::optional<int> level = parseLevelNumber(text);
    if (!level) return std::nullopt;
    return LevelRange{*level, *level};
  }
  // An empty end ("..5") or a second pair of dots ("1..2..3") fails in the number parser.
  const std::optional<int> first = parseLevelNumber(text.substr(0, dots));
  const std::optional<int> last = parseLevelNumber(text.substr(dots + 2));
  if (!first || !last || *first > *last) return std::nullopt;
  return LevelRange{*first, *last};
}

std::vector<LevelRange> neighbourRuns(std::span<const int> levels) {
  std::vector<int> sorted(levels.begin(), levels.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<LevelRange> runs;
  const auto levelAt = [&sorted](std::size_t i) { return sorted[i]; };
  for (std::size_t first = 0; first < sorted.size();) {
    const std::size_t end = neighbourRunEnd(first, sorted.size(), levelAt, sorted.size());
    runs.push_back({sorted[first], sorted[end - 1]});
    first = end;
  }
  return runs;
}

std::int64_t recordOffset(int level) {
  return static_cast<std::int64_t>(recordOffsetOf(static_cast<float>(level)));
}

}  // namespace levels_tool
