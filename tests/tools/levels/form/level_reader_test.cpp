// Texts of levels read as they come: the lines the same however the bytes
// are cut, comments of any length and number passed over, no line held
// past LINE_HELD, and the form told by the first line that is neither a
// comment nor empty, however far down it is.
#include "tools/levels/form/level_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "read_in_pieces.h"
#include "tools/levels/form/level_document.h"

namespace {

using levels_tool::LINE_HELD;
using levels_tool::LineStream;
using levels_tool::TextLine;
using levels_tool::TextReader;

// Every line of `text` given in pieces of `size` bytes: content, number,
// line feed, and the columns of a cut one.
using Line = std::tuple<std::string, int, bool, int>;
std::vector<Line> linesInPieces(const std::string& text, std::size_t size) {
  LineStream stream;
  std::vector<Line> lines;
  TextLine line;
  const auto keep = [&] { lines.emplace_back(std::string(line.content), line.number, line.lineFeed, line.cut ? line.columns : -1); };
  for (std::size_t at = 0; at < text.size(); at += size) {
    const std::string piece = text.substr(at, size);
    stream.add(piece);
    while (stream.next(line)) {
      EXPECT_LE(line.content.size(), LINE_HELD);
      keep();
    }
  }
  if (stream.last(line)) keep();
  return lines;
}

// A text read in pieces of `size` bytes, undecided: each block's level and
// line, and each fault as told.
std::vector<std::string> toldInPieces(const std::string& text, std::size_t size) {
  const levels_tool::DocumentReading found = readInPieces(text, size, TextReader::Form::Undecided);
  std::vector<std::string> told;
  for (const auto& fault : found.faults) told.push_back(levels_tool::faultText("d.txt", fault));
  for (const auto& block : found.blocks) {
    told.push_back("level " + std::to_string(block.level) + " at " + std::to_string(block.line));
  }
  return told;
}

std::string block(int level) {
  LevelRecord record;
  record.flag = static_cast<std::uint8_t>(level);
  record.setCell(level % 32, 3, true);
  return levels_tool::levelBlock(level, record);
}

const std::size_t PIECES[] = {1, 3, 4096, LINE_HELD + 1, 1 << 20};

TEST(LineStream, GivesTheSameLinesHoweverTheBytesAreCut) {
  const std::string text = "\xEF\xBB\xBF" "flag 3 \r\n\n# x\t\r\n  \n..#";
  const std::vector<Line> expected = {
      {"flag 3", 1, true, -1}, {"", 2, true, -1}, {"# x", 3, true, -1}, {"", 4, true, -1}, {"..#", 5, false, -1}};
  for (const std::size_t size : PIECES) EXPECT_EQ(linesInPieces(text, size), expected) << size;
  // A byte order mark alone is no line; blanks after the last line feed are one.
  for (const std::size_t size : PIECES) {
    EXPECT_EQ(linesInPieces("\xEF\xBB\xBF", size), std::vector<Line>{}) << size;
    EXPECT_EQ(linesInPieces("a\n \t", size), (std::vector<Line>{{"a", 1, true, -1}, {"", 2, false, -1}})) << size;
  }
}

TEST(LineStream, HoldsAtMostLineHeldBytesOfALineAndCountsTheColumnsOfTheRest) {
  // Past LINE_HELD: the held start of the line, and every character of it
  // counted (a three-byte one cut by the pieces too), trailing blanks not.
  const std::string longLine = "# " + std::string(LINE_HELD, 'a') + "\xE2\x96\x88" "b\xFF" + "  \t";
  const int columns = 2 + static_cast<int>(LINE_HELD) + 3;
  for (const std::size_t size : PIECES) {
    const auto lines = linesInPieces(longLine + "\n" + longLine, size);
    ASSERT_EQ(lines.size(), 2u) << size;
    for (const Line& line : lines) {
      EXPECT_EQ(std::get<0>(line), longLine.substr(0, LINE_HELD)) << size;
      EXPECT_EQ(std::get<3>(line), columns) << size;
    }
  }
  // Blanks past LINE_HELD are taken off: the line is whole and not cut.
  const std::string blanks = std::string(32, '.') + std::string(2 * LINE_HELD, ' ');
  for (const std::size_t size : PIECES) {
    EXPECT_EQ(linesInPieces(blanks, size), (std::vector<Line>{{std::string(32, '.'), 1, false, -1}})) << size;
  }
}

TEST(TextReader, CommentsOfAnyLengthAndNumberAnywhereChangeNothingButLineNumbers) {
  const std::string longComment = "# " + std::string(3 * LINE_HELD, '=') + "\n";
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "#\n";
  // Inside a block between two rows, between blocks, before the first.
  std::string inBlock = block(2);
  inBlock.insert(inBlock.find('\n', inBlock.find("flag")) + 34, longComment + many);
  const std::string text = many + longComment + block(1) + "\n" + longComment + inBlock + "\n" + many + block(3);
  const std::vector<std::string> expected = {"level 1 at 100002", "level 2 at 100028", "level 3 at 300054"};
  for (const std::size_t size : PIECES) EXPECT_EQ(toldInPieces(text, size), expected) << size;
  // The reading ends on a comment without a line feed: the fault's column
  // counts every character of it.
  const std::string cut = block(4).substr(0, 50) + longComment.substr(0, longComment.size() - 1);
  for (const std::size_t size : PIECES) {
    EXPECT_EQ(toldInPieces(cut, size),
              std::vector<std::string>{"d.txt:4:" + std::to_string(longComment.size()) +
                                       ": the text ends after 1 row, not 22"}) << size;
  }
}

TEST(TextReader, ALineOtherThanACommentLongerThanAnyLevelsTextIsAFault) {
  const std::string tooLong =
      ": the line is longer than any line of a level's text (more than " + std::to_string(LINE_HELD) + " bytes)";
  const std::string longRow = std::string(LINE_HELD + 1, '#') + "\n";
  const std::string rows = block(2).substr(block(2).find('\n', 8) + 1);
  const std::string longFlag = "level 2\nflag" + std::string(LINE_HELD, ' ') + "3\n" + rows;
  const struct {
    std::string text;
    std::vector<std::string> told;
  } cases[] = {
      // A row, a flag line and a level line that long; the next block read on.
      {block(1).substr(0, block(1).find('\n', 15) + 1) + longRow + "\n" + block(5), {"d.txt:3:1" + tooLong, "level 5 at 5"}},
      {longFlag + "\n" + block(6), {"d.txt:2:1" + tooLong, "level 6 at 26"}},
      {"level " + std::string(LINE_HELD, '0') + "7\n" + block(7).substr(8), {"d.txt:1:1" + tooLong}},
      // Past the last row, as a 23rd row would be.
      {block(8) + longRow, {"d.txt:25:1" + tooLong}},
  };
  for (const auto& c : cases) {
    for (const std::size_t size : PIECES) EXPECT_EQ(toldInPieces(c.text, size), c.told) << c.text.substr(0, 20) << size;
  }
}

TEST(TextReader, TheFirstLineThatIsNeitherCommentNorEmptyTellsTheFormHoweverFarDown) {
  std::string leading;
  while (leading.size() < 300 * 1024) leading += "# a comment line of a hand-made document\n\n";
  const struct {
    std::string text;
    TextReader::Form form;
  } cases[] = {
      {leading + block(3), TextReader::Form::Document},
      {leading + block(3).substr(8), TextReader::Form::Level},
      {leading, TextReader::Form::Level},
      {"", TextReader::Form::Level},
      // The text conversion of a file too short for any level: its bytes
      // alone, a document of no level.
      {leading + "# bytes 0: 00 01 02\n# bytes 16: 00\n", TextReader::Form::Document},
  };
  for (const auto& c : cases) {
    TextReader reader;
    for (std::size_t at = 0; at < c.text.size(); at += 4096) {
      reader.read(std::string_view(c.text).substr(at, 4096));
      // Nothing is told before the form is known.
      if (reader.form() == TextReader::Form::Undecided) {
        EXPECT_TRUE(reader.reading().faults.empty());
      }
    }
    reader.finish();
    EXPECT_EQ(reader.form(), c.form) << c.text.substr(c.text.size() - std::min<std::size_t>(c.text.size(), 30));
  }
  const auto line = std::count(leading.begin(), leading.end(), '\n') + 1;
  EXPECT_EQ(toldInPieces(leading + block(3), 4096), std::vector<std::string>{"level 3 at " + std::to_string(line)});
}

}  // namespace
