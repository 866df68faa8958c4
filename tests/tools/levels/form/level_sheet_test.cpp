// The size of a sheet of levels and its labels; where each pixel lands is
// checked on the decoded PNG (tests/tools/levels/store).
#include "tools/levels/form/level_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/form/label_font.h"

namespace {

using levels_tool::FileLevel;
using levels_tool::Shade;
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

// Where each label's ink lands, and which tile each pixel of the sheet
// belongs to, read back from the sheet's rows.
TEST(LevelSheet, AtTheSmallestScalesEveryLabelIsWholeAndClearOfTheNextTile) {
  const auto tile = [](int level, int flag, int bytes) {
    FileLevel each{level, {}, bytes};
    each.record.flag = static_cast<std::uint8_t>(flag);
    each.record.setCell(0, 0, true);
    return each;
  };
  const std::vector<FileLevel> tiles = {tile(20, 3, 89), tile(21, 0xAB, 89), tile(22, 0xAB, 50), tile(99999, 0, 0),
                                        tile(7, 0, 89)};
  for (int scale = 1; scale <= 8; ++scale) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const SheetOptions options{scale, 3, true, false, false};
    const levels_tool::LevelSheet sheet(tiles, options);
    const SheetSize size = sheet.size();
    std::vector<std::vector<Shade>> pixels(static_cast<std::size_t>(size.height),
                                           std::vector<Shade>(static_cast<std::size_t>(size.width)));
    for (std::int64_t y = 0; y < size.height; ++y) sheet.row(y, pixels[static_cast<std::size_t>(y)]);
    // The tiles' set cell (0, 0) marks where each tile starts.
    std::vector<std::pair<std::int64_t, std::int64_t>> starts;
    // A font pixel is scale / 4 pixels, at least one; a band is 9 of them high.
    const int unit = std::max(1, scale / 4);
    const std::int64_t band = 9 * unit;
    const std::int64_t bandTop = 22 * scale;
    const std::int64_t pitchY = bandTop + band + scale;
    for (std::int64_t y = 0; y < size.height; y += pitchY) {
      for (std::int64_t x = 0; x < size.width; ++x) {
        const bool set = pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == Shade::Set;
        if (set && (x == 0 || pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - 1)] != Shade::Set)) {
          starts.emplace_back(x, y);
        }
      }
    }
    ASSERT_EQ(starts.size(), 4u) << "the absent level has no set cell";
    const std::int64_t pitchX = starts[1].first - starts[0].first;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const std::string label = tileLabel(tiles[i]);
      const std::int64_t left = static_cast<std::int64_t>(i % 3) * pitchX;
      const std::int64_t top = static_cast<std::int64_t>(i / 3) * pitchY + bandTop;
      // Every font pixel of the whole label, and nothing else, in the band
      // from the tile's left edge up to the next tile.
      for (std::int64_t y = 0; y < band; ++y) {
        for (std::int64_t x = 0; x < pitchX - scale; ++x) {
          const bool ink = levels_tool::labelPixel(label, static_cast<int>(x / unit) - 1, static_cast<int>(y / unit) - 1);
          ASSERT_EQ(pixels[static_cast<std::size_t>(top + y)][static_cast<std::size_t>(left + x)] == Shade::Label, ink)
              << label << " at " << x << ", " << y;
        }
      }
      const std::int64_t lastInk = (static_cast<std::int64_t>(label.size()) * 6 - 1) * unit;
      EXPECT_LE(1 * unit + lastInk, pitchX - scale) << label << " ends inside its own column";
    }
  }
}

// What render's progress counts: a row of tiles once its label band is out.
TEST(LevelSheet, TilesAboveARowAreThoseOfTheRowsOfTilesDrawnWhole) {
  const std::vector<FileLevel> tiles(5, FileLevel{1, {}, 89});
  const levels_tool::LevelSheet sheet(tiles, SheetOptions{8, 3, true, false, false});
  ASSERT_EQ(sheet.size().height, 2 * 202 - 8);  // 176 rows, an 18-row band, 8 of gap
  const struct {
    std::int64_t y;
    std::size_t tiles;
  } cases[] = {{0, 0}, {193, 0}, {194, 3}, {201, 3}, {395, 3}, {396, 5}};
  for (const auto& c : cases) EXPECT_EQ(sheet.tilesAbove(c.y), c.tiles) << c.y;
}

// The writer does not draw a row the layout calls a repeat of the one
// above: each such row must be drawn exactly as that one.
TEST(LevelSheet, ARowTheLayoutCallsARepeatIsTheRowAbove) {
  std::vector<FileLevel> tiles;
  for (int k = 0; k < 7; ++k) {
    FileLevel tile{k + 1, {}, k == 4 ? 0 : k == 5 ? 30 : 89};  // one absent, one cut short
    for (int y = 0; y < RECORD_ROWS; ++y) {
      for (int x = 0; x < RECORD_COLUMNS; ++x) tile.record.setCell(x, y, (x * 5 + y * 3 + k) % (k + 2) == 0);
    }
    tiles.push_back(tile);
  }
  const SheetOptions cases[] = {
      {1, 3, true, false, false}, {2, 3, true, false, false}, {8, 3, true, false, false}, {5, 2, true, true, true},
      {4, 4, false, false, true}, {3, 1, true, true, false}, {8, 7, true, false, false},
  };
  for (const SheetOptions& options : cases) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{4}, tiles.size()}) {
      SCOPED_TRACE(testing::Message() << count << " tiles at scale " << options.scale << ", " << options.columns
                                      << " columns, labels " << options.labels << ", border " << options.border
                                      << ", grid " << options.grid);
      const levels_tool::LevelSheet sheet(std::span<const FileLevel>(tiles).first(count), options);
      const auto width = static_cast<std::size_t>(sheet.size().width);
      std::vector<Shade> above(width), row(width);
      int repeats = 0;
      for (std::int64_t y = 0; y < sheet.size().height; ++y) {
        sheet.row(y, row);
        if (sheet.repeatsAbove(y)) {
          ++repeats;
          ASSERT_EQ(row, above) << "row " << y;
        }
        std::swap(row, above);
      }
      if (options.scale > 1) {
        EXPECT_GT(repeats, 0);
      }
    }
  }
}

}  // namespace
