// Documents of several levels: what export writes reads back block for
// block, and every refused block is told at its own place.
#include "tools/levels/form/level_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_in_pieces.h"

namespace {

using levels_tool::BLOCK_SEPARATOR;
using levels_tool::faultText;
using levels_tool::levelBlock;
using levels_tool::readLevelDocument;

// Builds a record that depends only on k, so a test can make the expected one again instead of
// storing it. The flag keeps the low 8 bits of k * 37: k = 82 gives 3034, kept as 218 (&hDA). k
// must not be negative: n would start below cell 0, and at k = -3 the step is 0 and the loop does
// not end.
LevelRecord pattern(int k) {
  LevelRecord record;
  record.flag = static_cast<std::uint8_t>(k * 37);
  // n counts cells row by row, 32 to a row. For k = 4 the set cells are 4, 11, 18, 25 and then 32,
  // which is column 0 of row 1. From k = 704 up no cell is set and only the flag tells records
  // apart.
  for (int n = k; n < RECORD_COLUMNS * RECORD_ROWS; n += k + 3) record.setCell(n % 32, n / 32, true);
  return record;
}

// Joins one block a level in the order given, without sorting or dropping repeats. The separator
// goes between blocks only, so a test that appends another block has to add its own empty line.
std::string document(const std::vector<int>& levels) {
  std::string text;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) text += BLOCK_SEPARATOR;
    // The 80 keeps the pattern's argument above 0 down to the lowest level: -76 gives pattern(4).
    // Expected records must add the same 80.
    text += levelBlock(levels[i], pattern(levels[i] + 80));
  }
  return text;
}

// A level's rows without its flag line.
std::string rowsOf(const LevelRecord& record) {
  // The flag line is the first line of the text, so all after its line feed is rows. Each row, the
  // last too, keeps its own line feed.
  const std::string text = levels_tool::levelText(record);
  return text.substr(text.find('\n') + 1);
}

// Reads the text anew and keeps only the faults, each as file:line:column and message, in the
// order the reader gave them. The blocks that were read are dropped.
std::vector<std::string> faults(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& fault : readLevelDocument(text).faults) found.push_back(faultText("d.txt", fault));
  return found;
}

TEST(LevelDocument, BlocksStartWithTheirLevelLineAndReadBackInOrder) {
  // Out of order on purpose, with the lowest and the highest level among them: a document need not
  // be sorted, and the blocks come back in text order.
  const std::vector<int> levels = {-76, 1, 2, 99999, 40};
  const std::string text = document(levels);
  EXPECT_TRUE(text.starts_with("level -76\nflag &h"));
  EXPECT_NE(text.find("\n\nlevel 1\nflag "), std::string::npos);
  const auto reading = readLevelDocument(text);
  // front() would be undefined on an empty list, but the message after << is evaluated only when
  // the assertion fails, and then there is a fault to show.
  ASSERT_TRUE(reading.faults.empty()) << faults(text).front();
  ASSERT_EQ(reading.blocks.size(), levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(reading.blocks[i].level, levels[i]);
    EXPECT_EQ(reading.blocks[i].line, 1 + 25 * static_cast<int>(i));
    EXPECT_EQ(reading.blocks[i].record, pattern(levels[i] + 80));
  }
}

TEST(LevelDocument, TakesCommentsNoSeparatorAndTheForgivingLineForms) {
  // Level 2 is put together by hand to carry a byte order mark, a CRLF line and comments behind
  // its level and flag. Between levels 3 and 4 a comment line stands in place of the empty line,
  // and level 5 has a tab before its number and spaces after it.
  std::string text = "\xEF\xBB\xBF# the first world\r\n" + std::string("level 2 # cross\n") +
                     "flag 3\t# three lives\n" + rowsOf(pattern(2)) + "\n" + levelBlock(3, pattern(3)) + "# next\n" +
                     levelBlock(4, pattern(4)) + "\n" + "level\t5  \n" + levels_tool::levelText(pattern(5));
  text.pop_back();  // no final line feed
  auto reading = readLevelDocument(text);
  ASSERT_TRUE(reading.faults.empty()) << faults(text).front();
  ASSERT_EQ(reading.blocks.size(), 4u);
  EXPECT_EQ(reading.blocks[0].level, 2);
  // The text gives level 2 the flag 3, while pattern(2) has 74, so only the rows can be compared
  // with the pattern as it is.
  LevelRecord flagThree = pattern(2);
  flagThree.flag = 3;
  EXPECT_EQ(reading.blocks[0].record, flagThree);
  // With the first block gone the others move down one, so level 5, the fourth block read, is now
  // at index 2.
  reading.blocks.erase(reading.blocks.begin());
  EXPECT_EQ(reading.blocks[2].level, 5);
  EXPECT_EQ(reading.blocks[2].record, pattern(5));
}

TEST(LevelDocument, EachRefusedBlockIsToldAtItsPlace) {
  const std::string good = document({1, 2, 3});
  std::string badRow = good;
  // The 8 skips "level 2\n", so the search finds the end of the flag line however long the flag
  // is. One past it is the first cell of the block's first row.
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
  // A failure shows the first 40 characters of the text, enough to find the case in the table.
  for (const auto& c : cases) EXPECT_EQ(faults(c.text), c.faults) << c.text.substr(0, 40);
}

// `n` empty rows.
std::string rows(int n) {
  std::string text;
  for (int y = 0; y < n; ++y) text += std::string(32, '.') + "\n";
  return text;
}

TEST(LevelDocument, ReadInPartsItGivesWhatTheWholeTextGives) {
  const std::string good = document({1, 2, 3, -5, 400});
  std::string badRow = good;
  // 13 passes the level line and "flag ", and 5 passes "&hDA\n", the flag of pattern(82). Three
  // rows further, the x replaces the first cell of row 4. The 5 holds only while that flag has two
  // hex digits.
  badRow.replace(badRow.find("level 2\nflag ") + 13 + 5 + 33 * 3, 1, "x");
  const std::string texts[] = {
      good,
      badRow,
      "\xEF\xBB\xBF# first\r\n" + levelBlock(3, pattern(3)) + "\r\n# between\n\nlevel 4\r\n" +
          levels_tool::levelText(pattern(4)),
      // A block a row short and the next level line straight after it; a
      // block cut short by an empty line; two empty lines; a level twice,
      // far apart.
      "level 1\nflag 3\n" + rows(21) + "level 2\n" + levels_tool::levelText(pattern(2)),
      "level 1\nflag 3\n" + rows(20) + "\nlevel 2\n" + levels_tool::levelText(pattern(2)),
      document({1}) + "\n\n" + levelBlock(2, pattern(2)),
      document({7, 8, 9, 10, 11}) + "\n" + levelBlock(7, pattern(1)),
      "level 9\n" + levels_tool::levelText(pattern(9)) + "\n#\nlevel x\n" + levels_tool::levelText(pattern(1)) +
          "\n" + levelBlock(10, pattern(10)),
      "",
      "# nothing\n\n",
      // Blocks one straight after the other, no empty line between; one of
      // 23 rows; a comment and a bad level line between two.
      levelBlock(1, pattern(1)) + levelBlock(2, pattern(2)) + "# two\n" + levelBlock(3, pattern(3)),
      "level 1\nflag 3\n" + rows(23) + levelBlock(2, pattern(2)) + "level 1x\n" +
          levels_tool::levelText(pattern(4)) + levelBlock(5, pattern(5)) + levelBlock(2, pattern(6)),
  };
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::string& text = const_cast<std::string&>(texts[i]);
    for (std::size_t j = 0; j < text.size(); ++j) {
      if (text[j] == '.' && j % 7 == 0 && text.compare(j - 1, 1, "\n") != 0) text[j] = '#';  // cells vary
    }
    const auto whole = readLevelDocument(text);
    // Parts of one character cut inside the byte order mark, a CRLF and every word. The last size
    // exceeds the text, so it fits in one part, and is still 1 for the empty text.
    for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{100}, std::size_t{777}, text.size() + 1}) {
      const auto parts = readInPieces(text, size, levels_tool::TextReader::Form::Document);
      // An assertion, not an expectation: the loop below indexes both lists with the same b.
      ASSERT_EQ(parts.blocks.size(), whole.blocks.size()) << i << " in parts of " << size;
      for (std::size_t b = 0; b < whole.blocks.size(); ++b) {
        EXPECT_EQ(parts.blocks[b].level, whole.blocks[b].level) << i;
        EXPECT_EQ(parts.blocks[b].line, whole.blocks[b].line) << i;
        EXPECT_EQ(parts.blocks[b].record, whole.blocks[b].record) << i;
      }
      std::vector<std::string> told, wholeTold;
      for (const auto& fault : parts.faults) told.push_back(faultText("d.txt", fault));
      for (const auto& fault : whole.faults) wholeTold.push_back(faultText("d.txt", fault));
      EXPECT_EQ(told, wholeTold) << i << " in parts of " << size;
    }
  }
}

TEST(LevelDocument, TheBlockAfterOneCutShortByItsLevelLineIsReadToo) {
  const auto reading = readLevelDocument("level 1\nflag 3\n" + rows(21) + levelBlock(2, pattern(2)));
  EXPECT_EQ(faults("level 1\nflag 3\n" + rows(21) + levelBlock(2, pattern(2))),
            std::vector<std::string>{"d.txt:24:1: the block has 21 rows, not 22"});
  ASSERT_EQ(reading.blocks.size(), 1u);
  EXPECT_EQ(reading.blocks[0].level, 2);
  EXPECT_EQ(reading.blocks[0].record, pattern(2));
}

// Only the first line that is neither empty nor a comment decides. A level line with no flag or
// rows after it is enough, and "levels" does not pass for "level".
TEST(LevelDocument, IsADocumentWhenItsFirstLineOfTextIsALevelLine) {
  EXPECT_TRUE(levels_tool::isLevelDocument(document({1})));
  EXPECT_TRUE(levels_tool::isLevelDocument("\xEF\xBB\xBF# made by hand\n\nlevel 3\n"));
  EXPECT_FALSE(levels_tool::isLevelDocument(levels_tool::levelText(pattern(1))));
  EXPECT_FALSE(levels_tool::isLevelDocument("# a level\n" + std::string(32, '.') + "\n"));
  EXPECT_FALSE(levels_tool::isLevelDocument("levels 3\n"));
  EXPECT_FALSE(levels_tool::isLevelDocument(""));
}

}  // namespace
