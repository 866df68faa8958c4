// The size of a sheet of levels and its labels; where each pixel lands is
// checked on the decoded PNG (tests/levels_tool).
#include "tools/levels/form/level_sheet.h"

#include <gtest/gtest.h>

namespace {

using levels_tool::FileLevel;
using levels_tool::SheetOptions;
using levels_tool::SheetSize;
using levels_tool::sheetSize;
using levels_tool::tileLabel;

TEST(SheetSize, BareRowsOfUpToThreeLevelsScalePixelsApart) {
  const struct {
    std::size_t levels;
    int scale;
    SheetSize size;
  } cases[] = {
      {1, 1, {32, 22}},        {1, 8, {256, 176}},     {1, 64, {2048, 1408}},   {2, 8, {520, 176}},
      {3, 1, {98, 22}},        {3, 8, {784, 176}},     {4, 1, {98, 45}},        {4, 8, {784, 360}},
      {6, 2, {196, 90}},       {7, 2, {196, 136}},     {9, 64, {6272, 4352}},   {10, 3, {294, 273}},
      {0, 8, {0, 0}},
  };
  for (const auto& c : cases) {
    const SheetOptions bare{c.scale, 3, false, false, false};
    EXPECT_EQ(sheetSize(c.levels, bare), c.size) << c.levels << " levels at scale " << c.scale;
  }
}

TEST(SheetSize, LabelsBordersGridAndColumns) {
  const struct {
    std::size_t levels;
    SheetOptions options;
    SheetSize size;
  } cases[] = {
      {1, {8, 3, true, false, false}, {256, 176}},               // one level keeps its bare size
      {2, {8, 3, true, false, false}, {520, 176 + 18}},          // a band of 9 font pixels, 2 pixels each
      {9, {1, 3, true, false, false}, {98, 3 * 31 + 2}},         // at least a pixel a font pixel
      {9, {8, 9, true, false, false}, {9 * 264 - 8, 194}},       // one row of nine
      {9, {8, 1, false, false, false}, {256, 9 * 184 - 8}},      // one column
      {1, {8, 3, false, true, false}, {272, 192}},               // a cell each way
      {1, {8, 3, false, false, true}, {257, 177}},               // the closing line
      {2, {4, 3, true, true, true}, {2 * 137 + 4, 97 + 9}},
      // 16,303 levels at the default scale: one row past the largest picture.
      {16303, {8, 3, false, false, false}, {784, 5435 * 184 - 8}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sheetSize(c.levels, c.options), c.size) << c.levels << " levels";
  }
  EXPECT_GT(sheetSize(16303, SheetOptions{8, 3, false, false, false}).height, levels_tool::LARGEST_SHEET_SIDE);
}

TEST(TileLabel, TheLevelItsFlagWhenNotZeroAndWhatTheFileLacks) {
  const auto tile = [](int level, int flag, int bytes) {
    FileLevel each{level, {}, bytes};
    each.record.flag = static_cast<std::uint8_t>(flag);
    return each;
  };
  EXPECT_EQ(tileLabel(tile(12, 0, 89)), "12");
  EXPECT_EQ(tileLabel(tile(-76, 3, 89)), "-76 &h3");
  EXPECT_EQ(tileLabel(tile(99999, 0, 0)), "99999 ABSENT");
  EXPECT_EQ(tileLabel(tile(41, 0xFF, 88)), "41 &hFF PARTIAL");
  EXPECT_EQ(tileLabel(tile(41, 0, 1)), "41 PARTIAL");
}

}  // namespace
