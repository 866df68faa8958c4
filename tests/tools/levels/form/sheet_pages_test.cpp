// How render lays levels out on sheets: --columns auto's choice, pages as
// even as they go, and the pages' names.
#include "tools/levels/form/sheet_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using levels_tool::autoColumns;
using levels_tool::pageName;
using levels_tool::SheetOptions;
using levels_tool::SheetPage;
using levels_tool::sheetSize;
using levels_tool::splitIntoPages;
using levels_tool::VIEWER_SIDE;

// With labels at scale 8, columns are 256 wide and rows 194 high, each 8 apart. Forty tiles in 6
// columns need 7 rows: 6*256 + 5*8 = 1576 by 7*194 + 6*8 = 1406. The sides differ by 170, against
// 296 for 5 columns. A single tile gets no label row, hence 176.
TEST(SheetPages, AutoColumnsMakeTheSheetNearestSquareWithinWhatViewersOpen) {
  const SheetOptions labelled{8, 3, true, false, false};
  const SheetOptions bare{8, 3, false, false, false};
  const struct {
    std::size_t tiles;
    SheetOptions options;
    int columns;
    levels_tool::SheetSize size;
  } cases[] = {
      {1, labelled, 1, {256, 176}},
      {9, labelled, 3, {784, 598}},
      {40, labelled, 6, {1576, 1406}},           // 5 columns: 1312 x 1608
      {2000, labelled, 39, {10288, 10496}},      // 40: 10552 x 10092
      {4000, bare, 53, {13984, 13976}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(autoColumns(c.tiles, c.options, 0), c.columns) << c.tiles;
    // sheetSize goes by the columns in its options, so the expected number is set in a copy before
    // the size is checked.
    SheetOptions laid = c.options;
    laid.columns = c.columns;
    EXPECT_EQ(sheetSize(c.tiles, laid), c.size) << c.tiles;
  }
  // Where even the nearest square has a side past what viewers open, none.
  EXPECT_EQ(autoColumns(6000, labelled, 0), std::nullopt);
  // Half as many tiles still fit, so the refusal above comes from the size and not from the
  // labels.
  EXPECT_EQ(autoColumns(3000, labelled, 0).has_value(), true);
  // Labels wider than the tiles, at scale 1, widen every column.
  const SheetOptions small{1, 3, true, false, false};
  const int narrow = *autoColumns(500, small, 0);
  const int wide = *autoColumns(500, small, levels_tool::widestPossibleLabel(std::vector<int>{99999}));
  // Wider columns reach the square's width sooner, so fewer of them are chosen.
  EXPECT_LT(wide, narrow);
}

// The result is a count of characters, worked out from the level numbers alone. The minus sign
// counts, so -76 is the longest of the first three and gives 16.
TEST(SheetPages, TheWidestPossibleLabelHasTheLongestNumberAFlagAndPartial) {
  EXPECT_EQ(levels_tool::widestPossibleLabel(std::vector<int>{1, -76, 9}), std::string("-76 &hFF PARTIAL").size());
  EXPECT_EQ(levels_tool::widestPossibleLabel(std::vector<int>{7, 99999}), std::string("99999 &hFF PARTIAL").size());
}

// Each page is its first index and its count. Ten over three leaves one, which goes to the first
// page: 4, 3, 3. A page starts where the one before it ended, so no level is skipped or drawn
// twice.
TEST(SheetPages, PagesAreAsEvenAsTheyGoTheLargerFirst) {
  EXPECT_EQ(splitIntoPages(10, 3), (std::vector<SheetPage>{{0, 4}, {4, 3}, {7, 3}}));
  EXPECT_EQ(splitIntoPages(9, 3), (std::vector<SheetPage>{{0, 3}, {3, 3}, {6, 3}}));
  EXPECT_EQ(splitIntoPages(3, 3), (std::vector<SheetPage>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(splitIntoPages(5, 1), (std::vector<SheetPage>{{0, 5}}));
}

// The page number is padded to the digits of the page count, and the extension keeps its case.
TEST(SheetPages, PagesAreNamedFromThePictureInPageOrder) {
  EXPECT_EQ(pageName("levels.png", 1, 3), "levels-1.png");
  EXPECT_EQ(pageName("out/Sheet.PNG", 3, 3), "out/Sheet-3.PNG");
  EXPECT_EQ(pageName("p.png", 2, 12), "p-02.png");
  EXPECT_EQ(pageName("p.png", 12, 12), "p-12.png");
  EXPECT_EQ(pageName("p.png", 7, 100), "p-007.png");
  std::vector<std::string> names;
  for (std::size_t page = 1; page <= 120; ++page) names.push_back(pageName("p.png", page, 120));
  // Without the padding p-10.png would sort before p-2.png, and a listing would show the pages out
  // of order.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
