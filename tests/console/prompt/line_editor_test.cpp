// The entry editor driven by key scripts: the editing keys and their control
// character twins, the two modes, the length limit, the entry's place on the
// screen as it wraps, scrolls and shrinks, the text cursor, the break.
#include <deque>
#include <string>
#include <vector>

#include "console/prompt/line_editor.h"
#include "fixtures.h"

namespace {

using console::CursorShape;
using console::readEntry;

using namespace keys;
const auto ext = keys::extended;

std::deque<std::string> script(const std::vector<std::string>& parts) { return keyScript(parts); }

struct EditCase {
  std::vector<std::string> keys;
  std::string entry;
  int cursor;  // the entry cursor's index when Enter is pressed
};

std::string describe(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& k : keys) {
    if (k.size() == 2 && k[0] == '\0') {
      text += "<" + std::to_string(+static_cast<unsigned char>(k[1])) + ">";
    } else if (k.size() == 1 && static_cast<unsigned char>(k[0]) < 32) {
      text += "^" + std::to_string(+k[0]);
    } else {
      text += k;
    }
    text += ' ';
  }
  return text;
}

class EntryEditor : public ConsoleTest {
 protected:
  static constexpr int ROW = 3;
  static constexpr int COLUMN = 11;

  // The entry the script leaves when Enter ends it, typed from ROW, COLUMN.
  std::string edit(const std::vector<std::string>& parts) {
    locate(ROW, COLUMN);
    device->keys = script(parts);
    device->keys.push_back(ENTER);
    return readEntry();
  }
  // The entry cursor's index, from the output position readEntry leaves.
  static int cursorIndex() { return screen().column() - COLUMN; }

  void expectEdits(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE("keys " + describe(c.keys));
      clearScreen();
      EXPECT_EQ(edit(c.keys), c.entry);
      EXPECT_EQ(cursorIndex(), c.cursor);
      EXPECT_EQ(rowText(ROW, COLUMN, static_cast<int>(c.entry.size())), c.entry);
    }
  }
};

TEST_F(EntryEditor, OverwriteAndInsertModes) {
  EXPECT_EQ(edit({"abc"}), "abc");
  EXPECT_EQ(cursorIndex(), 3);
  EXPECT_EQ(rowText(ROW, COLUMN, 3), "abc");

  EXPECT_EQ(edit({"abc", HOME, "X"}), "Xbc") << "an entry starts in overwrite mode";
  EXPECT_EQ(edit({"abc", HOME, INS, "X"}), "Xabc");
  EXPECT_EQ(rowText(ROW, COLUMN, 4), "Xabc");
  EXPECT_EQ(cursorIndex(), 1);
  EXPECT_EQ(edit({"abc", HOME, "\x12", "X"}), "Xabc") << "Ctrl+R is Ins";
  EXPECT_EQ(edit({"abc", HOME, INS, INS, "X"}), "Xbc");
}

TEST_F(EntryEditor, EachEditingKey) {
  const std::vector<EditCase> cases = {
      // Backspace and Ctrl+H
      {{"abc", BACKSPACE}, "ab", 2},
      {{"abc", LEFT, BACKSPACE}, "ac", 1},
      {{"abc", HOME, BACKSPACE}, "bc", 0},  // at the start: the character under the cursor
      {{BACKSPACE}, "", 0},
      {{"abcd", HOME, RIGHT, RIGHT, INS, BACKSPACE, "X"}, "aXcd", 2},  // insert mode stays
      // Del
      {{"abc", HOME, DEL}, "bc", 0},
      {{"abc", DEL}, "abc", 3},
      {{"abc", HOME, INS, DEL, "X"}, "Xbc", 1},
      // Left, Ctrl+]
      {{"abc", LEFT, LEFT, "X"}, "aXc", 2},
      {{"abc", "\x1d", "\x1d", "X"}, "aXc", 2},
      {{"a", LEFT, LEFT, "X"}, "X", 1},
      {{"abc", INS, LEFT, "X"}, "abX", 3},  // Left ends insert mode
      // Right, Ctrl+backslash
      {{"ab", HOME, RIGHT, "X"}, "aX", 2},
      {{"abc", HOME, INS, RIGHT, "X"}, "aXc", 2},  // Right ends insert mode
      {{"5", RIGHT, "3"}, "5 3", 3},               // at the end a blank is appended
      {{"5", "\x1c", "3"}, "5 3", 3},
      // Home, Ctrl+K; End, Ctrl+N
      {{"abc", "\x0b", "X"}, "Xbc", 1},
      {{"abc", HOME, END, "X"}, "abcX", 4},
      {{"abc", HOME, "\x0e", "X"}, "abcX", 4},
      {{"abc", LEFT, INS, HOME, "X"}, "Xbc", 1},  // Home ends insert mode
      // Ctrl+End, Ctrl+E
      {{"abcd", HOME, RIGHT, CTRL_END}, "a", 1},
      {{"abcd", HOME, RIGHT, "\x05"}, "a", 1},
      {{"abcd", HOME, RIGHT, INS, CTRL_END, LEFT, "X"}, "X", 1},
      // Esc, Ctrl+U
      {{"abc", ESC}, "", 0},
      {{"abc", "\x15", "9"}, "9", 1},
      {{"abc", INS, ESC, "9", "8", HOME, "7"}, "78", 1},  // Esc ends insert mode
      // Ctrl+J: nothing but the end of insert mode
      {{"abc", HOME, INS, "\n", "X"}, "Xbc", 1},
  };
  expectEdits(cases);
}

TEST_F(EntryEditor, WordMovesStopAtWordStarts) {
  // Word starts of "ab  cd-ef" are 0, 4 and 7.
  const std::string words = "ab  cd-ef";
  const std::vector<EditCase> cases = {
      {{words, CTRL_LEFT}, words, 7},
      {{words, CTRL_LEFT, CTRL_LEFT}, words, 4},
      {{words, CTRL_LEFT, CTRL_LEFT, CTRL_LEFT}, words, 0},
      {{words, CTRL_LEFT, CTRL_LEFT, CTRL_LEFT, CTRL_LEFT}, words, 0},
      {{words, "\x02", "\x02"}, words, 4},
      {{words, HOME, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, CTRL_LEFT}, words, 4},  // from inside "cd"
      {{words, HOME, CTRL_RIGHT}, words, 4},
      {{words, HOME, CTRL_RIGHT, CTRL_RIGHT}, words, 7},
      {{words, HOME, CTRL_RIGHT, CTRL_RIGHT, CTRL_RIGHT}, words, 9},
      {{words, HOME, "\x06", "\x06", "\x06", "\x06"}, words, 9},
      {{"  ", HOME, CTRL_RIGHT}, "  ", 2},
      {{words, INS, CTRL_LEFT, "X"}, "ab  cd-Xf", 8},  // ends insert mode
  };
  expectEdits(cases);
}

TEST_F(EntryEditor, TabEntersBlanksToTheNextMultipleOfEight) {
  const std::vector<EditCase> cases = {
      {{TAB}, std::string(8, ' '), 8},
      {{"ab", TAB}, "ab" + std::string(6, ' '), 8},
      {{"abcdefgh", TAB}, "abcdefgh" + std::string(8, ' '), 16},
      {{"abcdefghij", HOME, RIGHT, TAB}, "a       ij", 8},     // over the characters
      {{"abc", HOME, INS, TAB, "X"}, "        Xabc", 9},      // inserted; insert mode stays
  };
  expectEdits(cases);
  EXPECT_EQ(device->bells, 0);
}

TEST_F(EntryEditor, ControlCharactersWithoutARoleAreEnteredAndShown) {
  const std::string typed = "1\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x85\xdb\x7f";
  std::vector<std::string> keys;
  for (char c : typed) keys.emplace_back(1, c);
  EXPECT_EQ(edit(keys), typed);
  EXPECT_EQ(rowText(ROW, COLUMN, static_cast<int>(typed.size())), typed);
}

TEST_F(EntryEditor, KeysThatOnlyBeep) {
  const std::vector<std::string> keys = {UP,      DOWN,    CTRL_HOME, CTRL_PGDN, "\x07",  "\x0c",
                                         "\x1e",  "\x1f",  ext(16),   ext(25),   ext(30), ext(38),
                                         ext(44), ext(50), ext(135),  ext(138),  ext(140)};
  for (const std::string& key : keys) {
    SCOPED_TRACE("key " + std::to_string(+static_cast<unsigned char>(key.back())) + " of length " +
                 std::to_string(key.size()));
    device->bells = 0;
    // The cursor stays and insert mode goes on.
    EXPECT_EQ(edit({"12", LEFT, INS, key, "X"}), "1X2");
    EXPECT_EQ(device->bells, 1);
  }
}

TEST_F(EntryEditor, KeysThatDoNothing) {
  const std::vector<std::string> keys = {
      ext(59),  ext(68),  ext(133), ext(134), ext(84),  ext(93),  ext(94),  ext(113), ext(73),
      ext(81),  ext(132), ext(15),  ext(120), ext(129), ext(130), ext(131), ext(114), ext(3),
      ext(26),  ext(200), "\x14",   std::string(1, '\0'), std::string("\0\x01\x02", 3), ""};
  for (const std::string& key : keys) {
    SCOPED_TRACE("key of length " + std::to_string(key.size()) + " ending in " +
                 std::to_string(key.empty() ? -1 : +static_cast<unsigned char>(key.back())));
    EXPECT_EQ(edit({"12", LEFT, INS, key, "X"}), "1X2");
    EXPECT_EQ(device->bells, 0);
  }
}

TEST_F(EntryEditor, TheLengthLimit) {
  const std::string full(console::MAX_ENTRY, '1');
  EXPECT_EQ(edit({full, "2"}), full);
  EXPECT_EQ(device->bells, 1) << "a character at the end of a full entry";
  EXPECT_EQ(edit({full, RIGHT}), full);
  EXPECT_EQ(device->bells, 2) << "Right at the end of a full entry";
  EXPECT_EQ(edit({full, HOME, INS, "2"}), full);
  EXPECT_EQ(device->bells, 3) << "a character inserted into a full entry";
  EXPECT_EQ(edit({full, HOME, "9"}), "9" + full.substr(1)) << "typing over still works";
  EXPECT_EQ(edit({full, HOME, TAB}), std::string(8, ' ') + full.substr(8)) << "Tab over characters";
  EXPECT_EQ(device->bells, 3);

  // Tab enters all its blanks or none.
  const std::string nearly(250, '1');
  EXPECT_EQ(edit({nearly, TAB}), nearly) << "six blanks do not fit";
  EXPECT_EQ(device->bells, 4);
  EXPECT_EQ(edit({nearly, HOME, INS, TAB}), nearly);
  EXPECT_EQ(device->bells, 5);
  const std::string room(247, '1');
  EXPECT_EQ(edit({room, TAB}), room + " ");
  EXPECT_EQ(device->bells, 5);
}

// The screen while an entry is typed near the right edge and the bottom.
class EntryOnScreen : public EntryEditor {
 protected:
  // Fill rows with a marker so that untouched cells can be told apart.
  static void fill(int first, int last) {
    for (int row = first; row <= last; ++row) {
      locate(row, 1);
      printText(std::string(80, '.'));
    }
  }
  std::string typeAt(int row, int column, const std::vector<std::string>& parts) {
    locate(row, column);
    device->keys = script(parts);
    device->keys.push_back(ENTER);
    return readEntry();
  }
};

TEST_F(EntryOnScreen, WrapsAtTheRightEdgeAndStepsBackToColumn80) {
  fill(1, 6);
  EXPECT_EQ(typeAt(2, 75, {"0123456789"}), "0123456789");
  EXPECT_EQ(rowText(2, 75, 6), "012345");
  EXPECT_EQ(rowText(3, 1, 5), "6789.");
  EXPECT_EQ(screen().row(), 3);
  EXPECT_EQ(screen().column(), 5);

  typeAt(2, 75, {"0123456789", LEFT, LEFT, LEFT, LEFT});
  EXPECT_EQ(screen().row(), 3);
  EXPECT_EQ(screen().column(), 1);
  typeAt(2, 75, {"0123456789", LEFT, LEFT, LEFT, LEFT, LEFT});
  EXPECT_EQ(screen().row(), 2) << "back from column 1 goes to the row above";
  EXPECT_EQ(screen().column(), 80);
  EXPECT_EQ(rowText(4), std::string(80, '.'));
}

TEST_F(EntryOnScreen, AnEntryEndingInColumn80LeavesThePositionJustPastIt) {
  fill(1, 3);
  EXPECT_EQ(typeAt(1, 71, {"0123456789"}), "0123456789");
  EXPECT_EQ(screen().row(), 1);
  EXPECT_EQ(screen().column(), 81);
  EXPECT_EQ(rowText(2), std::string(80, '.')) << "no character went to the next row";

  // However the entry came to end there: a row below that was used by a
  // longer entry, since shortened or emptied, changes nothing.
  const struct {
    std::vector<std::string> keys;
    int blanked;  // places of row 2 the longer entry covered
  } ways[] = {
      {{"0123456789x", BACKSPACE}, 1},
      {{"0123456789xyz", BACKSPACE, BACKSPACE, BACKSPACE}, 3},
      {{"0123456789abcdefghij", ESC, "0123456789"}, 10},
      {{"0123456789x", LEFT, DEL}, 1},
      {{"0123456789xy", LEFT, LEFT, CTRL_END}, 2},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(describe(way.keys));
    fill(1, 3);
    EXPECT_EQ(typeAt(1, 71, way.keys), "0123456789");
    EXPECT_EQ(screen().row(), 1);
    EXPECT_EQ(screen().column(), 81);
    EXPECT_EQ(rowText(2, 1, way.blanked + 1), std::string(static_cast<std::size_t>(way.blanked), ' ') + ".");
  }
  // A character there is shown at the start of the next row.
  fill(1, 3);
  typeAt(1, 71, {"0123456789x", LEFT});
  EXPECT_EQ(screen().row(), 2);
  EXPECT_EQ(screen().column(), 1);

  // A prompt that ended in column 80 puts the whole entry on the next row.
  locate(3, 75);
  printText("Prompt");
  device->keys = script({"xy", ENTER});
  EXPECT_EQ(readEntry(), "xy");
  EXPECT_EQ(rowText(4, 1, 3), "xy ");
  EXPECT_EQ(screen().row(), 4);
  EXPECT_EQ(screen().column(), 3);
  locate(3, 75);
  printText("Prompt");
  device->keys = script({"xy", ESC, ENTER});
  EXPECT_EQ(readEntry(), "");
  EXPECT_EQ(rowText(4, 1, 3), "   ");
  // Back at the start: just past the prompt, as before anything was typed.
  EXPECT_EQ(screen().row(), 3);
  EXPECT_EQ(screen().column(), 81);
}

TEST_F(EntryOnScreen, RedrawBlanksWhatTheEntryNoLongerCovers) {
  fill(4, 5);
  setColour(15);
  EXPECT_EQ(typeAt(4, 75, {"0123456789", HOME, DEL, DEL, DEL}), "3456789");
  EXPECT_EQ(rowText(4, 70, 11), ".....345678");
  EXPECT_EQ(rowText(5, 1, 6), "9   ..") << "three places blanked, the rest untouched";
  EXPECT_EQ(screen().cell(4, 75).attribute, 15) << "the entry is shown in the current colour";
  EXPECT_EQ(screen().cell(5, 2).attribute, 15);

  fill(4, 5);
  EXPECT_EQ(typeAt(4, 75, {"0123456789", ESC}), "");
  EXPECT_EQ(rowText(4, 74, 7), ".      ");
  EXPECT_EQ(rowText(5, 1, 5), "    .");

  fill(4, 5);
  EXPECT_EQ(typeAt(4, 75, {"0123456789", LEFT, LEFT, LEFT, INS, "ab"}), "0123456ab789");
  EXPECT_EQ(rowText(5, 1, 7), "6ab789.");
}

TEST_F(EntryOnScreen, GrowingPastTheBottomRowScrollsTheWindow) {
  fill(1, 25);
  locate(2, 1);
  printText("mark");
  EXPECT_EQ(typeAt(24, 75, {"0123456789", HOME, DEL}), "123456789");
  EXPECT_EQ(rowText(1, 1, 4), "mark");
  EXPECT_EQ(rowText(23, 70, 11), ".....123456") << "the start moved up with the scroll";
  EXPECT_EQ(rowText(24), "789" + std::string(77, ' ')) << "the new bottom row is blank";
  EXPECT_EQ(rowText(25), std::string(80, '.'));
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().column(), 75);
}

TEST_F(EntryOnScreen, AnEntryOnTheLastRowContinuesOnTheWindowsBottomRow) {
  // Row 25 lies outside the window: a line end there goes to row 24 and
  // scrolls, so the entry's second line stands above its first.
  fill(1, 25);
  EXPECT_EQ(typeAt(25, 75, {"0123456789", LEFT, LEFT, LEFT, LEFT, LEFT}), "0123456789");
  EXPECT_EQ(rowText(25, 74, 7), ".012345");
  EXPECT_EQ(rowText(24, 1, 5), "6789 ");
  EXPECT_EQ(screen().row(), 25);
  EXPECT_EQ(screen().column(), 80);
}

TEST_F(EntryOnScreen, TheLongestEntryFromTheLastColumn) {
  fill(1, 25);
  const std::string full(console::MAX_ENTRY, '7');
  EXPECT_EQ(typeAt(24, 80, {full, HOME}), full);
  EXPECT_EQ(screen().row(), 20);
  EXPECT_EQ(screen().column(), 80);
  EXPECT_EQ(rowText(21), std::string(80, '7'));
  EXPECT_EQ(rowText(24, 1, 16), std::string(14, '7') + "  ");
}

// Records the text cursor as it is whenever a key is read.
class CursorRecordingDevice : public console::MemoryDevice {
 public:
  std::vector<std::pair<bool, CursorShape>> seen;
  console::KeyRead readKey() override {
    seen.emplace_back(console::screen().cursorVisible(), console::screen().cursorShape());
    return MemoryDevice::readKey();
  }
};

TEST_F(EntryEditor, TheTextCursorShowsTheModeWhileAKeyIsAwaited) {
  CursorRecordingDevice* recorder = &installMemoryDevice<CursorRecordingDevice>();
  recorder->keys = script({"a", INS, "b", END, INS, TAB, CTRL_RIGHT, "c", ENTER});
  EXPECT_EQ(readEntry(), "ab      c");
  using P = std::pair<bool, CursorShape>;
  const P under{true, CursorShape::Underline}, block{true, CursorShape::Block};
  EXPECT_EQ(recorder->seen, (std::vector<P>{under, under, block, block, under, block, block, under,
                                            under}));
  EXPECT_FALSE(screen().cursorVisible()) << "hidden once the entry has ended";
}

TEST_F(EntryEditor, BreakWritesItsTextAtTheEntryCursorAndEndsWithStatusZero) {
  locate(ROW, COLUMN);
  device->keys = script({"1234", LEFT, LEFT, "\x03", "typed", "ahead"});
  EXPECT_EQ(exitStatusOf([] { readEntry(); }), 0);
  EXPECT_EQ(rowText(ROW, COLUMN, 16), "12*Interruzione*");
  EXPECT_EQ(rowText(ROW + 1, 1, 39), "Premere un tasto per tornare al sistema");
  EXPECT_FALSE(screen().cursorVisible());
  EXPECT_EQ(device->discards, 2) << "the break's own discard and the key wait's";
}

TEST_F(EntryEditor, BreakWithOutputRedirectedGoesToStandardOutputAndDiscardsTypeahead) {
  device->outputConsole = false;
  locate(ROW, COLUMN);
  device->keys = script({"12", "\x03", "typed ahead"});
  EXPECT_EQ(exitStatusOf([] { readEntry(); }), 0);
  EXPECT_EQ(device->standardOutput, "*Interruzione*");
  EXPECT_EQ(device->discards, 1);
  EXPECT_TRUE(device->keys.empty());
  EXPECT_EQ(rowText(ROW, COLUMN, 4), "12  ");
}

TEST_F(EntryEditor, RedirectedInputEndsTheEntryAtCarriageReturnAndIgnoresLineFeed) {
  device->inputConsole = false;
  locate(ROW, COLUMN);
  device->keys = script({"1", "\n", "2", ENTER, "9"});
  EXPECT_EQ(readEntry(), "12");
  EXPECT_EQ(device->keys, std::deque<std::string>{"9"});
}

}  // namespace
