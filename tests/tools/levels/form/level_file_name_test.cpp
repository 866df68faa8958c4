// The names of the files of single levels: written so that they sort in
// level order, read back from the forms people write.
#include "tools/levels/form/level_file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/levels/form/level_number.h"

namespace {

using levels_tool::levelFileName;
using levels_tool::levelOfFileName;
using levels_tool::levelOfWrittenName;

TEST(LevelFileName, EveryLevelsNameReadsBackAndTheNamesSortInLevelOrder) {
  std::vector<std::string> fromZero, belowZero;
  for (int level = levels_tool::LOWEST_LEVEL; level <= levels_tool::HIGHEST_LEVEL; ++level) {
    const std::string name = levelFileName(level);
    ASSERT_EQ(levelOfFileName("some/folder/" + name), level) << name;
    ASSERT_EQ(levelOfWrittenName(name), level) << name;
    (level < 0 ? belowZero : fromZero).push_back(name);
  }
  EXPECT_EQ(levelFileName(1), "level-00001.txt");
  EXPECT_EQ(levelFileName(0), "level-00000.txt");
  EXPECT_EQ(levelFileName(-1), "level--01.txt");
  EXPECT_EQ(levelFileName(-76), "level--76.txt");
  EXPECT_EQ(levelFileName(99999), "level-99999.txt");
  // From 0 up, byte order is level order; below 0 every name comes first,
  // nearest to 0 first.
  EXPECT_TRUE(std::is_sorted(fromZero.begin(), fromZero.end()));
  std::reverse(belowZero.begin(), belowZero.end());
  EXPECT_TRUE(std::is_sorted(belowZero.begin(), belowZero.end()));
  EXPECT_LT(belowZero.back(), fromZero.front());
}

TEST(LevelFileName, TakesTheFormsPeopleWriteAndNothingElse) {
  const struct {
    const char* name;
    std::optional<int> level;
  } cases[] = {
      {"7.txt", 7},           {"level-7.txt", 7},   {"level-0007.txt", 7},     {"levels/level-00007.txt", 7},
      {"-3.txt", -3},         {"level--3.txt", -3}, {"level-+12.txt", 12},     {"0.txt", 0},
      {"7", std::nullopt},    {"7.TXT", std::nullopt}, {"level7.txt", std::nullopt}, {"level-.txt", std::nullopt},
      {"notes.txt", std::nullopt}, {"level-100000.txt", std::nullopt}, {"level--77.txt", std::nullopt},
      {"7.txt/", std::nullopt}, {"level-7.txt.bak", std::nullopt}, {".txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(levelOfFileName(c.name), c.level) << c.name;
}

// What --prune may remove: only the names a split export writes.
TEST(LevelFileName, OnlyTheWrittenFormIsAWrittenName) {
  for (const char* other : {"7.txt", "level-7.txt", "level-0007.txt", "level-+0007.txt", "level--3.txt", "level-000007.txt",
                            "levels/level-00007.txt", ".level-00007.txt.Ab12Cd", "level-00007.txt~", "notes.txt"}) {
    EXPECT_EQ(levelOfWrittenName(other), std::nullopt) << other;
  }
  EXPECT_EQ(levelOfWrittenName("level--03.txt"), -3);
}

}  // namespace
