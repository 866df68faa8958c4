// The writing rules: fit check, deferred wrap, line end, scrolling, colours.
#include <string>

#include "fixtures.h"

using ScreenRules = ConsoleTest;

TEST_F(ScreenRules, ClearBlanksEveryRowInTheCurrentColoursAndHomes) {
  locate(25, 80);
  printText("x");
  // Set after the printing and before the clear, since the clear fills the cells with the colour
  // in force when it is called.
  setColour(7);
  clearScreen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(rowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(screen().cell(row, 80).attribute, 0x07);
  }
  EXPECT_EQ(screen().row(), 1);
  EXPECT_EQ(screen().column(), 1);

  // Colours from 16 up are the colour less 16 with the blink bit 0x80 set, so 20 is stored as 0x80
  // | 4 = 0x84 and 31 as 0x8F.
  setColour(20);  // blinking red
  clearScreen();
  EXPECT_EQ(screen().cell(13, 40).attribute, 0x80 | 4);
}

TEST_F(ScreenRules, EightyCharactersStopAtColumn81AndTheLineEndsOnce) {
  locate(5, 1);
  printText(std::string(80, 'a'));
  EXPECT_EQ(screen().row(), 5);
  // Column 81 means that the row is full and the wrap is still pending. The line end that follows
  // uses up that wrap, so the position goes to row 6 and not to row 7.
  EXPECT_EQ(screen().column(), 81);
  printLine("");
  EXPECT_EQ(screen().row(), 6);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(rowText(6), std::string(80, ' '));
}

TEST_F(ScreenRules, DeferredWrapHappensOnlyWhenAnotherCharacterFollows) {
  locate(3, 80);
  printText("x");  // fits: one column left
  EXPECT_EQ(screen().column(), 81);
  printText("y");  // one character needs one column; none left and not column 1
  EXPECT_EQ(rowText(3, 80, 1), "x");
  EXPECT_EQ(rowText(4, 1, 1), "y");
  EXPECT_EQ(screen().row(), 4);
  EXPECT_EQ(screen().column(), 2);
}

TEST_F(ScreenRules, FitCheckMovesATextThatDoesNotFitToTheNextRow) {
  struct Case {
    int column;
    int length;
    int expectRow;
    int expectColumn;
  };
  // 81 - column columns are left; a text longer than that starts on a new
  // row unless the position is column 1, where it wraps instead.
  const Case cases[] = {
      {75, 6, 2, 81}, {75, 7, 3, 8}, {75, 10, 3, 11}, {1, 85, 3, 6}, {80, 1, 2, 81}, {80, 2, 3, 3},
  };
  // For {75, 7} six columns are left, so all seven characters go to row 3 and the position ends in
  // column 8. For {1, 85} the text starts in column 1 and is split instead: 80 characters on row
  // 2, five on row 3, ending in column 6.
  for (const Case& c : cases) {
    clearScreen();
    locate(2, c.column);
    printText(std::string(static_cast<std::size_t>(c.length), 'z'));
    EXPECT_EQ(screen().row(), c.expectRow) << "column " << c.column << " length " << c.length;
    EXPECT_EQ(screen().column(), c.expectColumn) << "column " << c.column << " length " << c.length;
  }
  clearScreen();
  locate(2, 75);
  printText("0123456789");
  // The columns left over on the old row stay blank; no part of the text is written there.
  EXPECT_EQ(rowText(2, 75, 6), "      ");
  EXPECT_EQ(rowText(3, 1, 10), "0123456789");
}

TEST_F(ScreenRules, NumbersAreFitCheckedWithTheirTrailingBlank) {
  locate(1, 77);
  printNumber(1234.0f);  // " 1234 " is 6 long, 4 columns left
  EXPECT_EQ(rowText(1, 77, 4), "    ");
  EXPECT_EQ(rowText(2, 1, 6), " 1234 ");
  // The number moved to row 2 as a whole, and printNumber then ended the line, which leaves the
  // position at the start of row 3.
  EXPECT_EQ(screen().row(), 3);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(ScreenRules, StatusLineReadsAsWrittenAndEndsTheLine) {
  locate(1, 40);
  printText("Livello: n.");
  printNumber(3.0f);
  // The text is 11 characters long and the number adds a blank, its digit and a trailing blank, 14
  // in all.
  EXPECT_EQ(rowText(1, 40, 14), "Livello: n. 3 ");
  EXPECT_EQ(screen().row(), 2);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(ScreenRules, LineEndOnTheWindowBottomScrollsRowsOneTo24Only) {
  // Marks each row with its own letter, A on row 1 up to X on row 24 and Y on row 25, so that
  // every shift can be read from column 1.
  for (int row = 1; row <= 25; ++row) {
    locate(row, 1);
    printText(std::string(1, static_cast<char>('A' + row - 1)));
  }
  setColour(4);
  locate(24, 5);
  printLine("");
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(rowText(1, 1, 1), "B");   // row 1's content is lost
  EXPECT_EQ(rowText(23, 1, 1), "X");  // row 24 moved up
  EXPECT_EQ(rowText(24), std::string(80, ' '));
  EXPECT_EQ(screen().cell(24, 1).attribute, 4);  // blanked in the current colour
  EXPECT_EQ(screen().cell(23, 1).attribute, 7);  // moved cells keep theirs
  EXPECT_EQ(rowText(25, 1, 1), "Y");  // row 25 never scrolls

  // A line end on row 25 also scrolls rows 1 to 24 and puts the position on row 24. This is the
  // second scroll, so row 1 now shows C.
  locate(25, 10);
  printLine("");
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(rowText(1, 1, 1), "C");
  EXPECT_EQ(rowText(25, 1, 1), "Y");
}

TEST_F(ScreenRules, WrittenCellsTakeTheCurrentColourAndOthersKeepTheirs) {
  setColour(2);
  locate(1, 1);
  printText("..");
  setColour(15);
  printText(".");
  EXPECT_EQ(screen().cell(1, 1).attribute, 2);
  EXPECT_EQ(screen().cell(1, 2).attribute, 2);
  EXPECT_EQ(screen().cell(1, 3).attribute, 15);
  EXPECT_EQ(screen().cell(1, 3).code, '.');
  setColour(31);
  printText("!");
  EXPECT_EQ(screen().cell(1, 4).attribute, 0x80 | 15);
}

TEST_F(ScreenRules, HexAndCharTexts) {
  const struct {
    long value;
    const char* text;
  } cases[] = {{0, "0"}, {3, "3"}, {255, "FF"}, {4096, "1000"}, {65535, "FFFF"}, {-1, "FFFF"}, {-32768, "8000"}};
  // Negative values are shown as their 16-bit two's complement, so -1 reads the same as 65535 and
  // -32768 gives 8000.
  for (const auto& c : cases) EXPECT_EQ(hexText(c.value), c.text) << c.value;
  EXPECT_EQ(charText(0), std::string(1, '\0'));
  EXPECT_EQ(charText(219), "\xDB");
  // The expected string is built with an explicit length, because a plain literal would end at its
  // zero byte and compare as empty.
  EXPECT_EQ(charText(0) + "H", std::string("\0H", 2));
}
