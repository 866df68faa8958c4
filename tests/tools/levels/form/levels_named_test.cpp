// Levels as messages name them: runs of neighbours as ranges, in order.
#include "tools/levels/form/levels_named.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Input comes unsorted and with duplicates on purpose: 30 down to 21 still reads 21..30, and 20
// given twice counts as one level. Two neighbours already make a range, while 7 and 5 stay apart.
TEST(LevelsNamed, RunsOfNeighboursAreRangesInOrder) {
  const struct {
    std::vector<int> levels;
    const char* named;
    bool several;
  } cases[] = {
      {{20}, "level 20", false},
      {{20, 20}, "level 20", false},
      {{21, 22}, "levels 21..22", true},
      {{30, 29, 28, 27, 26, 25, 24, 23, 22, 21}, "levels 21..30", true},
      {{7, 5}, "levels 5 and 7", true},
      {{9, 5, 6, 7, 8, 20}, "levels 5..9 and 20", true},
      {{-76, -75, 0, 1, 3, 99999}, "levels -76..-75, 0..1, 3 and 99999", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levels_tool::levelsNamed(c.levels), c.named);
    // The plural in the text and severalLevels must agree, so {20, 20} is singular in both.
    EXPECT_EQ(levels_tool::severalLevels(c.levels), c.several) << c.named;
  }
}

// A range whose ends are equal falls back to the singular form, so 3..3 is never written.
TEST(LevelsNamed, ARangeIsNamedAsItsLevelsAre) {
  EXPECT_EQ(levels_tool::levelsNamed(levels_tool::LevelRange{3, 3}), "level 3");
  EXPECT_EQ(levels_tool::levelsNamed(levels_tool::LevelRange{2, 6}), "levels 2..6");
  EXPECT_EQ(levels_tool::levelsNamed(levels_tool::LevelRange{-76, -75}), "levels -76..-75");
}

}  // namespace
