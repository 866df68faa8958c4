// What the program changed on the terminal and the bytes that give it back,
// in the orderly hand-back, the emergency restore and after a stop alike.
#include "console/terminal/terminal_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using console::TerminalChanges;

TEST(TerminalChanges, NothingChangedGivesBackOnlyTheAttributesAndTheCursor) {
  TerminalChanges changes;
  EXPECT_EQ(changes.restore(), "\x1b[0m\x1b[?25h");
  EXPECT_EQ(changes.modesAgain(), "");
  EXPECT_FALSE(changes.cursorColourCanBeRestored());
}

TEST(TerminalChanges, EveryChangeHasItsUndoInTheRestore) {
  TerminalChanges changes;
  EXPECT_EQ(changes.keypadTransmit("\x1b[?1h\x1b=", "\x1b[?1l\x1b>"), "\x1b[?1h\x1b=");
  EXPECT_EQ(changes.alternateCharacters("\x1b)0", "\x0f"), "\x1b)0");
  EXPECT_EQ(changes.altSendsEscape(), "\x1b[?1036h");
  EXPECT_EQ(changes.altSendsEscape(), "") << "switched once, however often the terminal tells it is off";
  changes.setCursorStyleToRestore(2);
  changes.setCursorColourReported("rgb:ffff/8888/0000");
  ASSERT_TRUE(changes.cursorColourCanBeRestored());
  changes.cursorShapeChanged();
  changes.cursorColourChanged();
  const std::string cursor = "\x1b[0m\x1b[2 q\x1b]12;rgb:ffff/8888/0000\x1b\\\x1b[?25h";
  const std::string modes = "\x0f\x1b[?1036l\x1b[?1l\x1b>";
  EXPECT_EQ(changes.cursorRestore(), cursor);
  EXPECT_EQ(changes.modesRestore(), modes);
  EXPECT_EQ(changes.restore(), cursor + modes);
  EXPECT_LE(changes.restore().size(), 128u) << "fits the emergency restore";

  // Given back for a stop: the prompts' changes are done with, the modes
  // are set again when the program goes on.
  changes.cursorGivenBack();
  EXPECT_EQ(changes.cursorRestore(), "\x1b[0m\x1b[?25h");
  EXPECT_EQ(changes.modesAgain(), "\x1b)0\x1b[?1036h\x1b[?1h\x1b=");
  EXPECT_EQ(changes.modesRestore(), modes);
}

TEST(TerminalChanges, TheReportedStyleComesBackAndABlinkingBlockAsTheDefault) {
  // 1 and 0 are the same blinking block; kitty reports its own default as
  // 1 and a 1 that was set as 0, so 0 gives back what it reported.
  for (const auto& [reported, back] : {std::pair{0, "\x1b[0 q"}, std::pair{1, "\x1b[0 q"}, std::pair{2, "\x1b[2 q"},
                                       std::pair{3, "\x1b[3 q"}, std::pair{6, "\x1b[6 q"}}) {
    TerminalChanges changes;
    changes.setCursorStyleToRestore(reported);
    changes.cursorShapeChanged();
    EXPECT_EQ(changes.cursorRestore(), std::string("\x1b[0m") + back + "\x1b[?25h") << reported;
  }
}

TEST(TerminalChanges, TheLinuxConsoleGetsItsCursorSizeBack) {
  TerminalChanges changes;
  changes.setLinuxConsole(true);
  changes.setCursorStyleToRestore(4);
  changes.cursorShapeChanged();
  EXPECT_EQ(changes.restore(), "\x1b[0m\x1b[?0c\x1b[?25h");
}

}  // namespace
