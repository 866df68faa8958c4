// The size of a sheet of levels; where each pixel lands is checked on the
// decoded PNG (tests/levels_tool).
#include "tools/levels/form/level_sheet.h"

#include <gtest/gtest.h>

namespace {

using levels_tool::SheetSize;
using levels_tool::sheetSize;

TEST(SheetSize, RowsOfUpToThreeLevelsScalePixelsApart) {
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
    EXPECT_EQ(sheetSize(c.levels, c.scale), c.size) << c.levels << " levels at scale " << c.scale;
  }
}

}  // namespace
