// The text form of a level: what export writes, what import takes, and the
// place and reason of everything it refuses.
#include "tools/levels/form/level_reader.h"
#include "tools/levels/form/level_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using levels_tool::faultText;
using levels_tool::flagText;
using levels_tool::levelText;
using levels_tool::readLevelText;

// Holds the text form of one level to its exact bytes on the way out and to its exact faults on
// the way in. One sample level is built twice, as a record and as rows of text, and small helpers
// join those rows with a flag line and line ends. The tests compare levelText with that text, read
// written records back through readLevelText, then feed it variants that must give the same cells
// and broken texts that must give one exact message. A change to the sample has to be made in both
// its forms.
const std::string EMPTY_ROW(32, '.');
// The full block character in UTF-8: three bytes but one cell, so a row holding one is 34 bytes
// long and still 32 cells wide.
const std::string BLOCK = "\xE2\x96\x88";

// Cells (0, 0), (9, 1) and (31, 21) set, flag 3.
LevelRecord sample() {
  LevelRecord record;
  record.flag = 3;
  record.setCell(0, 0, true);
  record.setCell(9, 1, true);
  record.setCell(31, 21, true);
  return record;
}

// The sample's 22 rows, each with the given set character and line end.
std::vector<std::string> sampleRows(const std::string& set = "#") {
  std::vector<std::string> rows(22, EMPTY_ROW);
  // The dots are cut by cells, not bytes, so `set` may be "#" or the three-byte block and the row
  // keeps 32 cells either way.
  rows[0] = set + EMPTY_ROW.substr(1);
  rows[1] = EMPTY_ROW.substr(0, 9) + set + EMPTY_ROW.substr(10);
  rows[21] = EMPTY_ROW.substr(1) + set;
  return rows;
}

// `end` follows the last line too, so a text without a final line end has to be cut afterwards
// with substr.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string withFlag(const std::string& flagLine, const std::vector<std::string>& rows) {
  return flagLine + "\n" + joined(rows);
}

TEST(LevelText, ExportWritesTheFlagInTheEditorsFormThenTwentyTwoRows) {
  const std::string text = levelText(sample());
  EXPECT_EQ(text, withFlag("flag &h3", sampleRows()));
  // "flag &h3" and its line feed are 9 bytes, and each row is 32 cells and a line feed, 33 bytes:
  // 9 + 726 = 735 in all, with no carriage returns and no empty line at the end.
  EXPECT_EQ(text.size(), 9u + 22u * 33u);
  EXPECT_EQ(flagText(0), "&h0");
  EXPECT_EQ(flagText(10), "&hA");
  EXPECT_EQ(flagText(16), "&h10");
  EXPECT_EQ(flagText(255), "&hFF");
}

TEST(LevelText, WhatExportWritesReadsBackUnchanged) {
  LevelRecord full;
  full.flag = 0xFF;
  full.bitmap.fill(0xFF);
  LevelRecord stripes;
  stripes.flag = 0x80;
  for (int y = 0; y < RECORD_ROWS; ++y) {
    // The pattern moves by three cells from row to row: row 0 sets columns 0, 1, 7, 8 and so on,
    // row 1 sets 4, 5, 11, 12. Swapped rows or mirrored cells would therefore show, which an
    // all-set or all-clear level cannot reveal.
    for (int x = 0; x < RECORD_COLUMNS; ++x) stripes.setCell(x, y, (x + 3 * y) % 7 < 2);
  }
  // The records cover no cell set, a few, all and a pattern, with flags 0, 3, 255 and 128, so both
  // ends of the flag's range make the round trip.
  for (const LevelRecord& record : {LevelRecord{}, sample(), full, stripes}) {
    const auto reading = readLevelText(levelText(record));
    // The streamed message is evaluated only when the assertion fails, that is when there is a
    // fault, so the dereference does not run on an empty one.
    ASSERT_FALSE(reading.fault) << faultText("<stdin>", *reading.fault);
    EXPECT_EQ(reading.record, record);
  }
}

TEST(LevelText, ImportTakesWhatEditorsAndPeopleWrite) {
  std::vector<std::string> mixed = sampleRows();
  // Rows 0, 2, up to 20 get a carriage return before the line feed that joined() adds, while the
  // flag line and the odd rows keep a bare line feed; line ends are thus judged line by line.
  for (std::size_t i = 0; i < mixed.size(); i += 2) mixed[i] += "\r";
  // Some texts are cut or patched by byte count. Offset 9 + 33 is the start of the second row,
  // after the flag line and one row. With CRLF the sizes are 10 and 34, and taking one byte off
  // the total drops just the line feed, leaving a carriage return as the last byte. Texts without
  // a flag line read as flag 0.
  const struct {
    const char* what;
    std::string text;
    int flag;
  } cases[] = {
      {"full blocks", withFlag("flag &h3", sampleRows(BLOCK)), 3},
      {"CRLF", joined({"flag &h3"}, "\r\n") + joined(sampleRows(), "\r\n"), 3},
      {"CRLF on some lines", withFlag("flag &h3", mixed), 3},
      {"decimal flag", withFlag("flag 3", sampleRows()), 3},
      {"leading zeros, &H", withFlag("flag &H03", sampleRows()), 3},
      {"lower-case digits", withFlag("flag &hff", sampleRows()), 255},
      {"decimal 255", withFlag("flag 255", sampleRows()), 255},
      {"decimal 0", withFlag("flag 0", sampleRows()), 0},
      {"blanks before the value", withFlag("flag   &h3", sampleRows()), 3},
      {"no flag line", joined(sampleRows()), 0},
      {"one empty line after", withFlag("flag &h3", sampleRows()) + "\n", 3},
      {"one empty CRLF line after", withFlag("flag &h3", sampleRows()) + "\r\n", 3},
      {"blocks and hashes mixed", joined(sampleRows(BLOCK)).replace(0, BLOCK.size(), "#"), 0},
      {"no line feed at the end", withFlag("flag &h3", sampleRows()).substr(0, 9 + 22 * 33 - 1), 3},
      {"no CRLF at the end", (joined({"flag &h3"}, "\r\n") + joined(sampleRows(), "\r\n")).substr(0, 10 + 22 * 34 - 1), 3},
      {"a byte order mark", "\xEF\xBB\xBF" + withFlag("flag &h3", sampleRows()), 3},
      {"a byte order mark, no flag line", "\xEF\xBB\xBF" + joined(sampleRows()), 0},
      {"blanks and tabs at line ends", joined({"flag &h3 \t"}) + joined(sampleRows(), " \t \r\n"), 3},
      {"a tab after flag", withFlag("flag\t&h3", sampleRows()), 3},
      {"blanks and tabs after flag", withFlag("flag \t 3", sampleRows()), 3},
      {"comments before, between and after",
       "# level one\n#\n" + withFlag("flag &h3", sampleRows()).insert(9 + 33, "#\tthe second row\n") + "# end\n", 3},
      {"a comment after the empty line", withFlag("flag &h3", sampleRows()) + "\n# end\n\n", 3},
      {"a blank-only line after the last row", withFlag("flag &h3", sampleRows()) + "   \n", 3},
      {"a bare '#' comment after the last row", withFlag("flag &h3", sampleRows()) + "#\n", 3},
      {"a comment after the flag", withFlag("flag 3 # cross", sampleRows()), 3},
      {"a tab and a bare '#' after the flag", withFlag("flag &h3\t#", sampleRows()), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reading = readLevelText(c.text);
    ASSERT_FALSE(reading.fault) << faultText("<stdin>", *reading.fault);
    // The cells are the sample's in each case and only the flag differs, so a variant in spelling
    // must not move or lose a cell.
    LevelRecord expected = sample();
    expected.flag = static_cast<std::uint8_t>(c.flag);
    EXPECT_EQ(reading.record, expected);
  }
}

TEST(LevelText, EverythingElseIsRefusedAtItsLineAndColumn) {
  const auto rowsWith = [](std::size_t index, const std::string& row) {
    std::vector<std::string> rows = sampleRows();
    rows[index] = row;
    return rows;
  };
  std::vector<std::string> shortRows = sampleRows();
  shortRows.pop_back();
  const std::string whole = withFlag("flag &h3", sampleRows());
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "<stdin>:1:1: the text is empty"},
      {"flag &h3\n", "<stdin>:2:1: the text ends after 0 rows, not 22"},
      {withFlag("flag &h3", shortRows), "<stdin>:23:1: the text ends after 21 rows, not 22"},
      {joined(shortRows), "<stdin>:22:1: the text ends after 21 rows, not 22"},
      {withFlag("flag &h3", rowsWith(1, "....x" + EMPTY_ROW.substr(5))),
       "<stdin>:3:5: 'x' is not a cell ('.' or '#')"},
      {joined(rowsWith(2, "..x" + EMPTY_ROW.substr(3))), "<stdin>:3:3: 'x' is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(0, BLOCK + BLOCK + BLOCK + "o" + EMPTY_ROW.substr(4))),
       "<stdin>:2:4: 'o' is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, "\t" + EMPTY_ROW.substr(1))), "<stdin>:6:1: a tab is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, EMPTY_ROW.substr(1) + " ")), "<stdin>:6:32: the row has 31 cells, not 32"},
      {withFlag("flag &h3", rowsWith(4, EMPTY_ROW.substr(2) + " ..")), "<stdin>:6:31: a blank is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, "# " + EMPTY_ROW.substr(2))), "<stdin>:24:1: the text ends after 21 rows, not 22"},
      {withFlag("flag &h3", rowsWith(4, "\xC3\xA9" + EMPTY_ROW.substr(1))),
       "<stdin>:6:1: '\xC3\xA9' is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, "\xFF" + EMPTY_ROW.substr(1))), "<stdin>:6:1: byte 0xFF is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, "\xE2\x96" + EMPTY_ROW.substr(2))),
       "<stdin>:6:1: byte 0xE2 is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(4, "....\r" + EMPTY_ROW.substr(5))),
       "<stdin>:6:5: a carriage return is not a cell ('.' or '#')"},
      {withFlag("flag &h3", rowsWith(0, EMPTY_ROW.substr(1))), "<stdin>:2:32: the row has 31 cells, not 32"},
      {withFlag("flag &h3", rowsWith(0, ".")), "<stdin>:2:2: the row has 1 cell, not 32"},
      {withFlag("flag &h3", rowsWith(3, "")), "<stdin>:5:1: the row is empty; a row has 32 cells"},
      {withFlag("flag &h3", rowsWith(0, EMPTY_ROW + ".")), "<stdin>:2:33: the row has more than 32 cells"},
      {withFlag("flag &h3", rowsWith(0, EMPTY_ROW + BLOCK)), "<stdin>:2:33: the row has more than 32 cells"},
      {whole + "\n\n", "<stdin>:25:1: a second empty line follows the last row"},
      {whole + "#x\n", "<stdin>:24:1: text follows the last row"},
      {whole + " \n\t\n", "<stdin>:25:1: a second empty line follows the last row"},
      {whole + "\n# between\n\n\n", "<stdin>:27:1: a second empty line follows the last row"},
      {"level 4\n" + whole, "<stdin>:1:1: a 'level' line starts a document of levels; import it without a level"},
      {"# a comment\n", "<stdin>:2:1: the text ends after 0 rows, not 22"},
      {whole + "\nflag &h3\n", "<stdin>:25:1: text follows the last row"},
      {withFlag("flag", sampleRows()), "<stdin>:1:5: the flag line has no value"},
      {withFlag("flags 3", sampleRows()), "<stdin>:1:5: a blank and a value belong after 'flag', as in 'flag &h3'"},
      {withFlag("flag ", sampleRows()), "<stdin>:1:5: the flag line has no value"},
      {withFlag("flag\t", sampleRows()), "<stdin>:1:5: the flag line has no value"},
      {withFlag("flag &h", sampleRows()), "<stdin>:1:8: no hexadecimal digit after '&h'"},
      {withFlag("flag x", sampleRows()), "<stdin>:1:6: the flag is not a number such as &h3 or 3"},
      {withFlag("flag -1", sampleRows()), "<stdin>:1:6: the flag is not a number such as &h3 or 3"},
      {withFlag("flag &o17", sampleRows()), "<stdin>:1:6: the flag is not a number such as &h3 or 3"},
      {withFlag("flag 256", sampleRows()), "<stdin>:1:6: the flag is more than 255 (&hFF)"},
      {withFlag("flag &h100", sampleRows()), "<stdin>:1:6: the flag is more than 255 (&hFF)"},
      {withFlag("flag 99999999999999999999999", sampleRows()), "<stdin>:1:6: the flag is more than 255 (&hFF)"},
      {withFlag("flag 3 4", sampleRows()), "<stdin>:1:8: '4' follows the flag (a comment after it starts with '# ')"},
      {withFlag("flag 3 #cross", sampleRows()),
       "<stdin>:1:8: '#' follows the flag (a comment after it starts with '# ')"},
      {withFlag("flag 3# cross", sampleRows()), "<stdin>:1:7: '#' follows the flag"},
      {withFlag("flag # 3", sampleRows()), "<stdin>:1:6: the flag is not a number such as &h3 or 3"},
      {withFlag("flag &h3", shortRows) + "\n", "<stdin>:23:1: the text ends after 21 rows, not 22"},
      {withFlag("flag &h3", shortRows) + "\n# end\n", "<stdin>:23:1: the text ends after 21 rows, not 22"},
      {whole + EMPTY_ROW + "\n", "<stdin>:24:1: the block has more than 22 rows"},
      {withFlag("flag 3x", sampleRows()), "<stdin>:1:7: 'x' follows the flag"},
      {withFlag("flag &h3G", sampleRows()), "<stdin>:1:9: 'G' follows the flag"},
      {withFlag("flag 3.5", sampleRows()), "<stdin>:1:7: '.' follows the flag"},
      {"flag 3", "<stdin>:1:7: the text ends after 0 rows, not 22"},
      {"flag 3\n" + EMPTY_ROW + "  ", "<stdin>:2:33: the text ends after 1 row, not 22"},
      {withFlag("FLAG 3", sampleRows()), "<stdin>:1:1: the first line is neither 'flag &hXX' nor a row of cells"},
      {withFlag("\xEF\xBB\xBF\xEF\xBB\xBF" "flag 3", sampleRows()),
       "<stdin>:1:1: the first line is neither 'flag &hXX' nor a row of cells"},
      {"\n" + joined(sampleRows()), "<stdin>:1:1: the first line is neither 'flag &hXX' nor a row of cells"},
  };
  for (const auto& c : cases) {
    const auto reading = readLevelText(c.text);
    // Fatal on purpose: the next line dereferences the fault, which must not happen when the text
    // was accepted. It also ends the whole test, so later cases do not run.
    ASSERT_TRUE(reading.fault) << c.message;
    // The full string is compared, so a change to the wording, the line or the column of a fault
    // has to be made in this table as well.
    EXPECT_EQ(faultText("<stdin>", *reading.fault), c.message);
  }
  // The source is named as given.
  const auto reading = readLevelText("");
  ASSERT_TRUE(reading.fault);
  EXPECT_EQ(faultText("levels/4.txt", *reading.fault), "levels/4.txt:1:1: the text is empty");
}

}  // namespace
