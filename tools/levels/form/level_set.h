#pragma once
// The levels a command line names: each level once, in the order it was
// first given, kept as ranges. However many levels and ranges are given,
// the set holds at most the 100,076 levels there are, in at most as many
// ranges, and adding a range costs in proportion to the ranges it meets.
#include <cstddef>
#include <map>
#include <span>
#include <vector>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

class LevelSet {
 public:
  // The levels of `range` not in the set yet, after those that are.
  void add(LevelRange range);

  // The levels in the order first given, neighbours joined into one range.
  std::span<const LevelRange> ranges() const { return ranges_; }
  // The levels one by one, in the same order.
  std::vector<int> levels() const;
  std::size_t size() const { return size_; }

 private:
  void append(int first, int last);

  std::vector<LevelRange> ranges_;
  std::map<int, int> covered_;  // first -> last, apart by at least one level
  std::size_t size_ = 0;
};

}  // namespace levels_tool
