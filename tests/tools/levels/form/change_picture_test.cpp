// The picture of a change: a pair of tiles a changed level, the marks in
// the tile each belongs to, and the legend over them, also alone.
#include "tools/levels/form/change_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using levels_tool::ChangePicture;
using levels_tool::FileLevel;
using levels_tool::LevelChange;
using levels_tool::Shade;

std::vector<Shade> rowOf(const ChangePicture& picture, std::int64_t y) {
  std::vector<Shade> row(static_cast<std::size_t>(picture.size().width));
  picture.row(y, row);
  return row;
}

TEST(ChangePicture, MarksClearedCellsBeforeAndSetCellsAfter) {
  constexpr int scale = 4;
  FileLevel before{7, {}};
  before.record.setCell(0, 0, true);  // cleared by the change
  before.record.setCell(1, 0, true);  // kept
  FileLevel after{7, {}};
  after.record.setCell(1, 0, true);
  after.record.setCell(2, 0, true);  // set by the change
  const std::vector<LevelChange> changes = {{before, after}};
  const ChangePicture picture(changes, scale);
  // A pair of tiles 128 pixels wide, 4 apart, under the legend's band (9)
  // and a gap; one label band under the tiles.
  EXPECT_EQ(picture.size(), (levels_tool::SheetSize{2 * 128 + 4, 9 + 4 + 88 + 9}));
  const std::vector<Shade> top = rowOf(picture, 9 + 4);
  const auto cell = [&top](int tile, int x) { return top[static_cast<std::size_t>(tile * 132 + x * scale)]; };
  EXPECT_EQ(cell(0, 0), Shade::MarkCleared);
  EXPECT_EQ(cell(0, 1), Shade::Set);
  EXPECT_EQ(cell(0, 2), Shade::Empty);
  EXPECT_EQ(cell(1, 0), Shade::Empty);
  EXPECT_EQ(cell(1, 1), Shade::Set);
  EXPECT_EQ(cell(1, 2), Shade::MarkSet);
  EXPECT_EQ(picture.shades(), (std::vector<Shade>{Shade::Empty, Shade::Set, Shade::Gap, Shade::Label, Shade::MarkSet,
                                                  Shade::MarkCleared}));
}

TEST(ChangePicture, WithoutAChangeTheLegendStandsAlone) {
  const ChangePicture picture({}, 8);
  EXPECT_EQ(picture.size(), (levels_tool::SheetSize{2 * 256 + 8, 18}));
  // The swatches: the cleared one over the left column, the set one over
  // the right.
  std::vector<Shade> seen;
  for (std::int64_t y = 0; y < picture.size().height; ++y) {
    const std::vector<Shade> row = rowOf(picture, y);
    if (std::find(row.begin(), row.begin() + 256, Shade::MarkCleared) != row.begin() + 256) seen.push_back(Shade::MarkCleared);
    if (std::find(row.begin() + 264, row.end(), Shade::MarkSet) != row.end()) seen.push_back(Shade::MarkSet);
    EXPECT_EQ(std::find(row.begin() + 264, row.end(), Shade::MarkCleared), row.end());
  }
  EXPECT_FALSE(seen.empty());
  EXPECT_NE(std::find(seen.begin(), seen.end(), Shade::MarkSet), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), Shade::MarkCleared), seen.end());
}

// As a sheet's: a row the picture calls a repeat is drawn as the row above.
TEST(ChangePicture, ARowItCallsARepeatIsTheRowAbove) {
  FileLevel before{3, {}};
  FileLevel after{3, {}};
  for (int x = 0; x < 32; x += 3) after.record.setCell(x, x % 22, true);
  before.record.setCell(4, 4, true);
  const std::vector<LevelChange> changes = {{before, after}, {FileLevel{4, {}, 0}, after}, {after, before}};
  for (const int scale : {1, 3, 8}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const ChangePicture picture(changes, scale);
    std::vector<Shade> above;
    int repeats = 0;
    for (std::int64_t y = 0; y < picture.size().height; ++y) {
      std::vector<Shade> row = rowOf(picture, y);
      if (picture.repeatsAbove(y)) {
        ++repeats;
        ASSERT_EQ(row, above) << "row " << y;
      }
      above = std::move(row);
    }
    if (scale > 1) {
      EXPECT_GT(repeats, 0);
    }
  }
}

}  // namespace
