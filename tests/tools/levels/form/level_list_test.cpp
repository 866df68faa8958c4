// What list writes, in its three forms.
#include "tools/levels/form/level_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace {

using levels_tool::ListedLevel;
using levels_tool::ListFormat;
using levels_tool::RecordState;

// The whole list put together from its pieces, as list writes it.
std::string levelList(std::span<const ListedLevel> levels, ListFormat format) {
  levels_tool::TableColumns columns;
  // Without a level there is no lowest or highest one to dereference, so an empty list keeps the
  // default columns.
  if (!levels.empty()) {
    const auto [lowest, highest] = std::minmax_element(
        levels.begin(), levels.end(), [](const ListedLevel& a, const ListedLevel& b) { return a.level < b.level; });
    // The table's widths must be known before its first line is written, and the two outermost
    // levels are enough to work them out.
    columns = levels_tool::tableColumns(lowest->level, highest->level);
  }
  std::string out = levels_tool::listStart(format, columns);
  // Each piece is told whether it is the first, and the end whether the list was empty, so no
  // piece needs to know what was written before it.
  for (std::size_t i = 0; i < levels.size(); ++i) out += levels_tool::listedLevel(levels[i], format, i == 0, columns);
  return out + levels_tool::listEnd(format, levels.empty());
}

// The fields are level, offset, state, flag and cells. Offsets lie 92 apart from level to level:
// 7175 + 99998 * 92 = 9206991.
const std::vector<ListedLevel> LEVELS = {
    {1, 7175, RecordState::Present, 0xFF, 2},
    {2, 7267, RecordState::Partial, 3, 4},
    {99999, 9206991, RecordState::Absent, 0, 0},
};

TEST(LevelList, TableTsvAndJsonHoldTheSameFacts) {
  // The seven digits of the last offset widen that column beyond its heading. The last column gets
  // no padding.
  EXPECT_EQ(levelList(LEVELS, ListFormat::Table),
            "level offset  state   flag cells\n"
            "1     7175    present &hFF 2\n"
            "2     7267    partial &h3  4\n"
            "99999 9206991 absent  &h0  0\n");
  // No heading here, and the flag is decimal: 255 where the table has &hFF.
  EXPECT_EQ(levelList(LEVELS, ListFormat::Tsv),
            "1\t7175\tpresent\t255\t2\n"
            "2\t7267\tpartial\t3\t4\n"
            "99999\t9206991\tabsent\t0\t0\n");
  // Parsed before comparing, so neither spacing nor key order matters here.
  const auto json = nlohmann::json::parse(levelList(LEVELS, ListFormat::Json));
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0], nlohmann::json({{"level", 1}, {"offset", 7175}, {"state", "present"}, {"flag", 255}, {"cells", 2}}));
  EXPECT_EQ(json[2]["offset"], 9206991);
  EXPECT_EQ(json[1]["state"], "partial");
  // Each column as wide as its widest value: a negative level and offsets
  // of seven digits.
  EXPECT_EQ(levelList(std::vector<ListedLevel>{{-76, 91, RecordState::Present, 0, 704},
                                               {10793, 1000039, RecordState::Present, 0x1A, 12},
                                               {99999, 9206991, RecordState::Absent, 0, 0}},
                      ListFormat::Table),
            "level offset  state   flag cells\n"
            "-76   91      present &h0  704\n"
            "10793 1000039 present &h1A 12\n"
            "99999 9206991 absent  &h0  0\n");
  // An offset of four digits is narrower than its heading, so the heading sets the width.
  EXPECT_EQ(levelList(std::vector<ListedLevel>{{20, 8923, RecordState::Absent, 0, 0}}, ListFormat::Table),
            "level offset state   flag cells\n"
            "20    8923   absent  &h0  0\n");
  EXPECT_EQ(levelList({}, ListFormat::Json), "[]\n");
  EXPECT_EQ(levelList({}, ListFormat::Tsv), "");
}

// Written level by level, the json is byte for byte what nlohmann-json's
// dump(2) makes of the whole array.
TEST(LevelList, JsonWrittenLevelByLevelIsTheWholeArraysDump) {
  // Counts from 0 to all three, so the empty array, a single level and levels with others between
  // them are each compared.
  for (std::size_t count = 0; count <= LEVELS.size(); ++count) {
    // The ordered kind keeps keys as inserted; plain json would sort them and put cells first.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) {
      const ListedLevel& each = LEVELS[i];
      array.push_back({{"level", each.level},
                       {"offset", each.offset},
                       {"state", levels_tool::stateName(each.state)},
                       {"flag", each.flag},
                       {"cells", each.cells}});
    }
    // dump() ends without a line feed, while the list ends with one.
    EXPECT_EQ(levelList(std::span(LEVELS).first(count), ListFormat::Json), array.dump(2) + "\n") << count;
  }
}

}  // namespace
