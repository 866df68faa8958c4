// Documents of several levels: what export writes reads back block for
// block, and every refused block is told at its own place.
#include "tools/levels/form/level_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using levels_tool::BLOCK_SEPARATOR;
using levels_tool::faultText;
using levels_tool::levelBlock;
using levels_tool::readLevelDocument;

// Cells are counted row by row and set from k on in steps of k + 3: pattern(4) sets 4, 11, 18 and
// so on, with flag 148. k must not be negative, since setCell would get a negative column or row
// and k = -3 would never leave the loop. From 704 up no cell is set and only the flag, cut to 8
// bits, differs.
LevelRecord pattern(int k) {
  LevelRecord record;
  record.flag = static_cast<std::uint8_t>(k * 37);
  for (int n = k; n < RECORD_COLUMNS * RECORD_ROWS; n += k + 3) record.setCell(n % 32, n / 32, true);
  return record;
}

std::string document(const std::vector<int>& levels) {
  std::string text;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) text += BLOCK_SEPARATOR;
    // Adding 80 keeps the pattern's number positive: level -76 gets pattern(4), and level 99999
    // gets pattern(100079), an empty picture with flag 139. A test that compares these records
    // must add the same 80.
    text += levelBlock(levels[i], pattern(levels[i] + 80));
  }
  return text;
}

// A level's rows without its flag line.
std::string rowsOf(const LevelRecord& record) {
  const std::string text = levels_tool::levelText(record);
  return text.substr(text.find('\n') + 1);
}

std::vector<std::string> faults(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& fault : readLevelDocument(text).faults) found.push_back(faultText("d.txt", fault));
  return found;
}

TEST(LevelDocument, BlocksStartWithTheirLevelLineAndReadBackInOrder) {
  const std::vector<int> levels = {-76, 1, 2, 99999, 40};
  const std::string text = document(levels);
  EXPECT_TRUE(text.starts_with("level -76\nflag &h"));
  EXPECT_NE(text.find("\n\nlevel 1\nflag "), std::string::npos);
  const auto reading = readLevelDocument(text);
  // The message after << is built only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(reading.faults.empty()) << faults(text).front();
  ASSERT_EQ(reading.blocks.size(), levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(reading.blocks[i].level, levels[i]);
    EXPECT_EQ(reading.blocks[i].line, 1 + 25 * static_cast<int>(i));
    EXPECT_EQ(reading.blocks[i].record, pattern(levels[i] + 80));
  }
}

TEST(LevelDocument, TakesCommentsNoSeparatorAndTheForgivingLineForms) {
  // The four blocks mix a byte order mark, a CR LF ending, comments after the level and flag, a
  // comment instead of an empty line between blocks, and a tab and trailing blanks around a
  // number. Each comment's '#' has a blank after it; '#cross' without one is refused in the next
  // test.
  std::string text = "\xEF\xBB\xBF# the first world\r\n" + std::string("level 2 # cross\n") +
                     "flag 3\t# three lives\n" + rowsOf(pattern(2)) + "\n" + levelBlock(3, pattern(3)) + "# next\n" +
                     levelBlock(4, pattern(4)) + "\n" + "level\t5  \n" + levels_tool::levelText(pattern(5));
  text.pop_back();  // no final line feed
  auto reading = readLevelDocument(text);
  ASSERT_TRUE(reading.faults.empty()) << faults(text).front();
  ASSERT_EQ(reading.blocks.size(), 4u);
  EXPECT_EQ(reading.blocks[0].level, 2);
  LevelRecord flagThree = pattern(2);
  // The text says flag 3 while pattern(2) carries 74, so the expected record must take the text's
  // value.
  flagThree.flag = 3;
  EXPECT_EQ(reading.blocks[0].record, flagThree);
  reading.blocks.erase(reading.blocks.begin());
  EXPECT_EQ(reading.blocks[2].level, 5);
  EXPECT_EQ(reading.blocks[2].record, pattern(5));
}

TEST(LevelDocument, EachRefusedBlockIsToldAtItsPlace) {
  const std::string good = document({1, 2, 3});
  std::string badRow = good;
  const std::size_t rows = badRow.find('\n', badRow.find("level 2\nflag ") + 8) + 1;
  badRow.replace(rows + 33 * 4 + 6, 1, "x");  // block 2, row 5, column 7
  std::string badFlag = badRow;
  badFlag.replace(badFlag.find("level 3\nflag ") + 13, 0, "z");
  std::string shortFirst = document({1});
  shortFirst.erase(shortFirst.size() - 33);  // its last row left out
  const std::string badSecond = "level 3\nflag ?\n" + rowsOf(pattern(3));
  const struct {
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {"", {"d.txt:1:1: the document holds no level"}},
      {"# only a comment\n", {"d.txt:1:1: the document holds no level"}},
      {levels_tool::levelText(pattern(1)), {"d.txt:1:1: a block of the document starts with a line 'level N'"}},
      {badRow, {"d.txt:32:7: 'x' is not a cell ('.' or '#')"}},
      {badFlag, {"d.txt:32:7: 'x' is not a cell ('.' or '#')", "d.txt:52:6: the flag is not a number such as &h3 or 3"}},
      {document({1, 2}) + "\n" + levelBlock(1, pattern(9)), {"d.txt:51:1: level 1 is already at line 1"}},
      {"level 100000\n" + levels_tool::levelText(pattern(1)),
       {"d.txt:1:7: '100000' is not a level (a whole number from -76 to 99999)"}},
      {"level\n" + levels_tool::levelText(pattern(1)), {"d.txt:1:6: the level line has no number"}},
      {document({1}) + "\n\n" + levelBlock(2, pattern(2)), {"d.txt:26:1: a second empty line follows the last row"}},
      {document({1}) + "#.x\n" + levelBlock(2, pattern(2)),
       {"d.txt:25:1: text follows the last row; a block starts with a line 'level N'"}},
      {"level 1\nflag 3\n" + std::string(32, '.') + "\n\nlevel 2\n" + levels_tool::levelText(pattern(2)),
       {"d.txt:4:1: the block has 1 row, not 22"}},
      // A row left out, the blocks apart by an empty line or not; the next
      // block is still read and told of its own fault.
      {shortFirst + "\n" + document({2}) + "\n" + badSecond, {"d.txt:24:1: the block has 21 rows, not 22",
                                                                 "d.txt:51:6: the flag is not a number such as &h3 or 3"}},
      {shortFirst + document({2}), {"d.txt:24:1: the block has 21 rows, not 22"}},
      {shortFirst + "# the second\n\n# comes next\n" + document({2}), {"d.txt:25:1: the block has 21 rows, not 22"}},
      {"level 1\nlevel 2\n" + levels_tool::levelText(pattern(2)), {"d.txt:2:1: the block has 0 rows, not 22"}},
      {"level 1\nflag 3\nlevel 2\n" + levels_tool::levelText(pattern(2)), {"d.txt:3:1: the block has 0 rows, not 22"}},
      {document({1}) + std::string(32, '#') + "\n\n" + document({2}), {"d.txt:25:1: the block has more than 22 rows"}},
      {document({1}) + "\nlevel 2 #cross\n" + levels_tool::levelText(pattern(2)),
       {"d.txt:26:7: '2 #cross' is not a level (a whole number from -76 to 99999)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(faults(c.text), c.faults) << c.text.substr(0, 40);
}

}  // namespace
