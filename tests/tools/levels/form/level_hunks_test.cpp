// Two documents as textconv writes them, compared in hunks that each lie
// in one level's block or in the byte lines and name it.
#include "tools/levels/form/level_hunks.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tools/levels/form/level_number.h"

namespace {

using levels_tool::LevelHunks;
using levels_tool::OutsideBytes;

// Each hunk's header line.
std::vector<std::string> headers(const std::string& hunks) {
  std::vector<std::string> found;
  const std::regex header("^@@ [^\n]*", std::regex::multiline);
  for (auto it = std::sregex_iterator(hunks.begin(), hunks.end(), header); it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

TEST(LevelHunks, EachHunkLiesInOneLevelAndNamesIt) {
  // Levels -76 to 2 before; after, level 1's flag and level 2's first row
  // changed, level 3 added, a byte between two records changed.
  LevelRecord plain;
  LevelRecord flagged = plain;
  flagged.flag = 3;
  LevelRecord drawn = plain;
  drawn.setCell(0, 0, true);
  OutsideBytes before;
  OutsideBytes after;
  after.set(7264, std::vector<std::uint8_t>{0, 0, 1});

  LevelHunks hunks;
  for (int level = levels_tool::LOWEST_LEVEL; level <= 3; ++level) {
    const LevelRecord* old = level <= 2 ? &plain : nullptr;
    const LevelRecord* now = level == 1 ? &flagged : level == 2 ? &drawn : &plain;
    hunks.level(level, old, old != nullptr, now, true);
  }
  hunks.outside(&before, &after);
  // Level 1's block starts at line 25 * 77 + 1; the hunk of its flag starts
  // there, not in level 0's rows.
  EXPECT_EQ(headers(hunks.text()), (std::vector<std::string>{
                                       "@@ -1926,5 +1926,5 @@ level 1",
                                       "@@ -1951,6 +1951,6 @@ level 2",
                                       "@@ -1975,0 +1976,25 @@ level 3",
                                       "@@ -1979,3 +2004,4 @@ bytes outside the records",
                                   }));
  EXPECT_NE(hunks.text().find("@@ level 1\n level 1\n-flag &h0\n+flag &h3\n"), std::string::npos) << hunks.text();
  EXPECT_NE(hunks.text().find(" 00 00\n+# bytes 7264: 00 00 01\n"), std::string::npos) << hunks.text();

  // Equal documents: no hunk.
  LevelHunks same;
  same.level(1, &plain, true, &plain, true);
  same.outside(&before, &before);
  EXPECT_EQ(same.text(), "");
}

}  // namespace
