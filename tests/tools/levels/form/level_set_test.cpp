// The levels of a command line as a set: each once, in the order first
// given, whatever the repeats and overlaps.
#include "tools/levels/form/level_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using levels_tool::LevelRange;
using levels_tool::LevelSet;

// Checks that a set built by adding inclusive ranges one after another gives each level once, in
// the order it was first added. Hand-written cases, joined neighbours and random rounds are
// compared through levels(), ranges() and size().
LevelSet setOf(std::initializer_list<LevelRange> given) {
  LevelSet set;
  for (const LevelRange& range : given) set.add(range);
  return set;
}

// A later range adds only what is not yet held: after 3..4 and 7..8, adding 1..10 appends 1, 2, 5,
// 6, 9, 10 behind the earlier four.
TEST(LevelSet, EachLevelOnceInTheOrderFirstGiven) {
  const struct {
    std::vector<LevelRange> given;
    std::vector<int> levels;
  } cases[] = {
      {{{3, 3}, {1, 1}, {2, 2}}, {3, 1, 2}},
      {{{2, 3}, {3, 3}}, {2, 3}},
      {{{5, 5}, {1, 9}}, {5, 1, 2, 3, 4, 6, 7, 8, 9}},
      {{{3, 4}, {7, 8}, {1, 10}}, {3, 4, 7, 8, 1, 2, 5, 6, 9, 10}},
      {{{1, 10}, {3, 4}, {-2, 12}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -2, -1, 0, 11, 12}},
      {{{4, 6}, {1, 3}, {7, 9}, {2, 8}}, {4, 5, 6, 1, 2, 3, 7, 8, 9}},
      {{{1, 1}, {1, 1}, {1, 1}}, {1}},
  };
  for (const auto& c : cases) {
    LevelSet set;
    for (const LevelRange& range : c.given) set.add(range);
    EXPECT_EQ(set.levels(), c.levels);
    EXPECT_EQ(set.size(), c.levels.size());
  }
}

TEST(LevelSet, NeighboursJoinIntoOneRangeAndRepeatsAddNothing) {
  // -3..0 touches 1..5 but was given after it, so it stays a range of its own; joining the two
  // would put -3 ahead of 1.
  const LevelSet joined = setOf({{1, 1}, {2, 2}, {3, 5}, {-3, 0}});
  EXPECT_EQ(std::vector(joined.ranges().begin(), joined.ranges().end()), (std::vector<LevelRange>{{1, 5}, {-3, 0}}));
  LevelSet set;
  for (int i = 0; i < 1000; ++i) set.add({1, 99999});
  ASSERT_EQ(set.ranges().size(), 1u);
  EXPECT_EQ(set.ranges()[0], (LevelRange{1, 99999}));
  EXPECT_EQ(set.size(), 99999u);
  EXPECT_EQ(LevelSet().size(), 0u);
  EXPECT_TRUE(LevelSet().ranges().empty());
}

// Against the plain reading, spelt out level by level.
TEST(LevelSet, AsTheLevelsSpeltOutWithRepeatsLeftOut) {
  // The fixed seed gives the same ranges on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    LevelSet set;
    std::vector<int> expected;
    for (int n = static_cast<int>(random() % 12); n-- > 0;) {
      // Starts run from -10 to 49 and lengths from 1 to 15, so the ranges of a round, 11 at most,
      // often overlap.
      const int first = static_cast<int>(random() % 60) - 10;
      const int last = first + static_cast<int>(random() % 15);
      set.add({first, last});
      for (int level = first; level <= last; ++level) {
        if (std::find(expected.begin(), expected.end(), level) == expected.end()) expected.push_back(level);
      }
    }
    ASSERT_EQ(set.levels(), expected) << "round " << round;
    ASSERT_EQ(set.size(), expected.size());
  }
}

}  // namespace
