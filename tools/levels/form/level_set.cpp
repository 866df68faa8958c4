/*
 * Collects ranges of levels without repeats while remembering the order they came in. `ranges_`
 * keeps that order, and `covered_` keeps the same levels sorted and merged, so that add() finds
 * overlaps quickly.
 */
#include "tools/levels/form/level_set.h"

#include <algorithm>
#include <iterator>

namespace levels_tool {

// Needs first <= last and levels not yet in the set, or size_ would be wrong.
void LevelSet::append(int first, int last) {
  size_ += static_cast<std::size_t>(last - first + 1);
  if (!ranges_.empty() && ranges_.back().last + 1 == first) {
    ranges_.back().last = last;
    return;
  }
  ranges_.push_back({first, last});
}

void LevelSet::add(LevelRange range) {
  // Where the covered ranges that meet it leave gaps, the levels are new.
  auto at = covered_.upper_bound(range.first);
  // `from` is the lowest level still to be settled. With 5..7 covered, adding 3..9 appends 3..4,
  // moves `from` to 8 and then appends 8..9.
  int from = range.first;
  if (at != covered_.begin()) from = std::max(from, std::prev(at)->second + 1);
  for (auto next = at; next != covered_.end() && next->first <= range.last; ++next) {
    if (from < next->first) append(from, next->first - 1);
    from = std::max(from, next->second + 1);
  }
  if (from <= range.last) append(from, range.last);

  // Then the range joins what is covered, with its neighbours.
  int first = range.first;
  int last = range.last;
  if (at != covered_.begin() && std::prev(at)->second + 1 >= range.first) --at;
  // The + 1 also merges ranges that only touch, which keeps the covered ones apart.
  while (at != covered_.end() && at->first <= range.last + 1) {
    first = std::min(first, at->first);
    last = std::max(last, at->second);
    at = covered_.erase(at);
  }
  covered_.emplace(first, last);
}

std::vector<int> LevelSet::levels() const {
  std::vector<int> levels;
  levels.reserve(size_);
  for (const LevelRange& range : ranges_) {
    for (int level = range.first; level <= range.last; ++level) levels.push_back(level);
  }
  return levels;
}

}  // namespace levels_tool
