// Level numbers on the command line and where their records lie.
#include "tools/levels/form/level_number.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using levels_tool::parseLevelNumber;
using levels_tool::recordOffset;

// Pins which texts are taken as a level or a range of levels and which are refused, a refusal
// being an empty optional. Tables of literal texts go through parseLevelNumber and
// parseLevelRange, with both ends of -76 to 99999 and one step past each, and recordOffset is then
// held to fixed numbers.
TEST(LevelNumber, WholeNumbersFromMinus76To99999) {
  const struct {
    const char* text;
    std::optional<int> level;
  } cases[] = {
      {"1", 1},          {"9", 9},          {"0", 0},          {"-76", -76},  {"99999", 99999}, {"+5", 5},
      {"007", 7},        {"-0", 0},         {"000000000000000000000000000099999", 99999},
      {"-77", {}},       {"100000", {}},    {"99999999999999999999", {}},     {"-99999999999", {}},
      {"1.5", {}},       {"1.0", {}},       {"1e3", {}},       {"&h3", {}},   {"", {}},         {"-", {}},
      {"+", {}},         {" 1", {}},        {"1 ", {}},        {"--1", {}},   {"x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseLevelNumber(c.text), c.level) << '"' << c.text << '"';
}

TEST(LevelRange, ALevelOrTwoLevelsJoinedByTwoDots) {
  using levels_tool::LevelRange;
  // The two ends must be in range and in order: 5..5 stands as a single level, while 9..1 is
  // refused rather than turned round.
  const struct {
    const char* text;
    std::optional<LevelRange> range;
  } cases[] = {
      {"12", LevelRange{12, 12}},       {"1..99", LevelRange{1, 99}},     {"-76..0", LevelRange{-76, 0}},
      {"5..5", LevelRange{5, 5}},       {"-76..99999", LevelRange{-76, 99999}}, {"+1..+2", LevelRange{1, 2}},
      {"9..1", {}},                     {"1..", {}},                      {"..9", {}},
      {"..", {}},                       {"1...9", {}},                    {"1..100000", {}},
      {"-77..1", {}},                   {"1..2..3", {}},                  {"1 ..2", {}},
      {"a..b", {}},                     {"1.5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(levels_tool::parseLevelRange(c.text), c.range) << '"' << c.text << '"';
}

// Records lie 92 apart, so an offset is 7083 + 92 * level: level 9 gives 7083 + 828 = 7911, and
// the lowest level, -76, gives 7083 - 6992 = 91.
TEST(LevelNumber, RecordOffsetsAreTheEditors) {
  EXPECT_EQ(recordOffset(1), 7175);
  EXPECT_EQ(recordOffset(9), 7911);
  EXPECT_EQ(recordOffset(0), 7083);
  EXPECT_EQ(recordOffset(-76), 91);
  EXPECT_EQ(recordOffset(99999), 9206991);
}

}  // namespace
