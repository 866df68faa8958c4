#pragma once
// Level numbers as the command line takes them: whole numbers from -76 to
// 99999. Level -76 is the lowest whose record starts inside the file (at
// offset 91), and up to 99999 every record offset is exact in the single
// precision the editor computes it in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace levels_tool {

inline constexpr int LOWEST_LEVEL = -76;
inline constexpr int HIGHEST_LEVEL = 99999;

// The level written in decimal digits, with an optional sign; nothing
// when the text is anything else or the number lies outside the range.
std::optional<int> parseLevelNumber(std::string_view text);

// Levels first to last, both included; first is never above last.
struct LevelRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const LevelRange&, const LevelRange&) = default;
};

// A level ("12") or a range of them ("1..99", "-76..0"); nothing when
// either end is no level or the range runs backwards.
std::optional<LevelRange> parseLevelRange(std::string_view text);

// The levels (any order, repeats allowed) from the lowest up, each once,
// every run of neighbours one range: {9, 5, 6, 5} is 5..6 and 9..9.
std::vector<LevelRange> neighbourRuns(std::span<const int> levels);

// Of `count` distinct levels in rising order, `levelAt(i)` the i-th, the
// index one past the run of neighbours that starts at index `first`, the
// run at most `longest` levels long. It needs no memory, for a put-back
// that must go on when there is none.
template <class LevelAt>
std::size_t neighbourRunEnd(std::size_t first, std::size_t count, LevelAt levelAt, std::size_t longest) {
  std::size_t end = first + 1;
  while (end < count && end - first < longest && levelAt(end) == levelAt(end - 1) + 1) ++end;
  return end;
}

// The 0-based byte offset of the level's record, the editor's own.
std::int64_t recordOffset(int level);

}  // namespace levels_tool
