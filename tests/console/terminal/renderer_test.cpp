// The renderer: the bytes sent for a change of the screen model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "console/text/screen.h"
#include "console/terminal/terminal_device.h"
#include "terminal_bytes.h"
#include "vterm_screen.h"

namespace {

using terminal_bytes::erasesInColour;

using console::CursorShape;
using console::Renderer;
using console::Screen;

const std::string CLEAR = "\x1b[?25l\x1b[0;40m\x1b[2J";  // first frame: hide cursor, reset, clear
const std::string BLOCK = "\xe2\x96\x88";                // code 219
const std::string CURSOR_COLOUR = "\x1b]12;rgb:c0/c0/c0\x1b\\";

void put(Screen& screen, int row, int column, int foreground, std::string_view text) {
  screen.setForeground(foreground);
  screen.setPosition(row, column);
  screen.writeChars(text);
}

// The editor's picture as redrawScreen draws it.
Screen editorScreen() {
  Screen screen;
  screen.clear();
  screen.setForeground(2);
  screen.setPosition(1, 1);
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 32; ++x) screen.writeChar('.');
    screen.writeText("   *");
    screen.lineEnd();
  }
  screen.setForeground(4);
  const int marks[][2] = {{4, 10}, {14, 10}, {15, 9}, {15, 10}, {15, 11}, {16, 10}, {24, 10}};
  for (auto [x, y] : marks) {
    screen.setPosition(y + 1, x + 1);
    screen.writeChar('.');
  }
  screen.setPosition(24, 1);
  screen.writeText("<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci");
  return screen;
}

TEST(Renderer, FirstFrameOfABlankScreenOnlyClears) {
  Renderer renderer;
  Screen screen;
  EXPECT_EQ(renderer.render(screen), CLEAR);
}

TEST(Renderer, NoChangeSendsNothing) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  EXPECT_EQ(renderer.render(screen), "");
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, OneCellChange) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  put(screen, 5, 10, 2, ".");
  EXPECT_EQ(renderer.render(screen), "\x1b[5;10H\x1b[32m.");
}

TEST(Renderer, AdjacentRunNeedsOneMove) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  put(screen, 3, 1, 7, "abc");
  EXPECT_EQ(renderer.render(screen), "\x1b[3H\x1b[37mabc");
}

TEST(Renderer, ColourChangeOnlyWhereTheColourDiffers) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  put(screen, 1, 1, 7, "ab");
  put(screen, 1, 3, 15, "c");
  put(screen, 1, 4, 15, "d");
  put(screen, 1, 5, 0, "e");
  EXPECT_EQ(renderer.render(screen), "\x1b[H\x1b[37mab\x1b[97mcd\x1b[30me");
}

TEST(Renderer, ChangedAndChangedBackSendsNothing) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  put(screen, 1, 1, 15, ".");
  put(screen, 1, 1, 2, ".");
  put(screen, 30 - 5, 1, 15, "x");
  put(screen, 25, 1, 9, " ");  // a blank in another colour looks the same
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, ShortGapIsRewrittenAndBackwardsIsCarriageReturn) {
  Renderer renderer;
  Screen screen;
  put(screen, 2, 1, 2, "...");
  renderer.render(screen);  // the cursor stands at row 2, column 4
  put(screen, 2, 1, 2, "\xdb");
  put(screen, 2, 3, 2, "\xdb");
  EXPECT_EQ(renderer.render(screen), "\r" + BLOCK + "." + BLOCK);
}

TEST(Renderer, EditorFirstFrameFitsTheBudget) {
  Renderer renderer;
  const std::string bytes = renderer.render(editorScreen());
  EXPECT_EQ(bytes.substr(0, CLEAR.size()), CLEAR);
  EXPECT_LE(bytes.size(), 1280u);
  // Rows follow each other by CR LF; the help line is red.
  EXPECT_NE(bytes.find("   *\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[31m<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci"), std::string::npos);
  RecordProperty("first_frame_bytes", static_cast<int>(bytes.size()));
  std::printf("first frame: %zu bytes\n", bytes.size());
}

TEST(Renderer, EditorArrowMoveAndFlip) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  // First key (arrow right): cell 0,0 green again, cell 1,0 white.
  put(screen, 1, 1, 2, ".");
  put(screen, 1, 2, 15, ".");
  const std::string first = renderer.render(screen);
  EXPECT_EQ(first, "\x1b[1;2H\x1b[97m.");
  // Arrow right again: both cells change colour.
  put(screen, 1, 2, 2, ".");
  put(screen, 1, 3, 15, ".");
  const std::string arrow = renderer.render(screen);
  EXPECT_EQ(arrow, "\b\x1b[32m.\x1b[97m.");
  EXPECT_LE(arrow.size(), 32u);
  // Arrow down.
  put(screen, 1, 3, 2, ".");
  put(screen, 2, 3, 15, ".");
  const std::string down = renderer.render(screen);
  EXPECT_EQ(down, "\b\x1b[32m.\x1b[B\b\x1b[97m.");
  EXPECT_LE(down.size(), 32u);
  // Space: the cell under the cursor flips, still white.
  put(screen, 2, 3, 2, ".");
  put(screen, 2, 3, 15, "\xdb");
  const std::string flip = renderer.render(screen);
  EXPECT_EQ(flip, "\b" + BLOCK);
  EXPECT_LE(flip.size(), 16u);
  // A key that changes nothing.
  put(screen, 2, 3, 2, "\xdb");
  put(screen, 2, 3, 15, "\xdb");
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, RedrawOfAnUnchangedScreenIsCheap) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  put(screen, 5, 5, 15, ".");
  renderer.render(screen);
  const std::string redraw = renderer.render(editorScreen());
  EXPECT_EQ(redraw, "\b\x1b[32m.");
}

TEST(Renderer, BlinkingColours) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  put(screen, 1, 1, 18, "a");  // green, blinking
  put(screen, 1, 2, 2, "b");
  EXPECT_EQ(renderer.render(screen), "\x1b[H\x1b[32;5ma\x1b[25mb");
}

TEST(Renderer, ColourMap) {
  const char* expected[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                              "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int colour = 0; colour < 16; ++colour) {
    Renderer renderer;
    Screen screen;
    renderer.render(screen);
    put(screen, 1, 1, colour, "x");
    EXPECT_EQ(renderer.render(screen), std::string("\x1b[H\x1b[") + expected[colour] + "mx") << colour;
  }
}

TEST(Renderer, LinuxConsoleBrightThroughBold) {
  Renderer renderer(Renderer::Options{true});
  Screen screen;
  renderer.render(screen);
  put(screen, 1, 1, 15, "a");
  put(screen, 1, 2, 2, "b");
  put(screen, 1, 3, 10, "c");
  EXPECT_EQ(renderer.render(screen), "\x1b[H\x1b[1;37ma\x1b[22;32mb\x1b[1mc");
}

TEST(Renderer, CodeZeroIsBlankAndGlyphsAreUtf8) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  put(screen, 1, 1, 7, std::string("\x01\x00\x7f", 3));
  // Code 0 shows as a blank (here rewritten rather than skipped: shorter).
  EXPECT_EQ(renderer.render(screen), "\x1b[H\x1b[37m\xe2\x98\xba \xe2\x8c\x82");
  put(screen, 1, 3, 7, "\x7f");
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, TextCursorShapes) {
  Renderer renderer;
  Screen screen;
  renderer.render(screen);
  screen.setPosition(1, 40);
  screen.showCursor(CursorShape::Underline);
  // The blank under the cursor is written in the entry's colour; the
  // cursor's own colour stays as it is, nothing having told what it is.
  EXPECT_EQ(renderer.render(screen), "\x1b[1;40H\x1b[37m \b\x1b[3 q\x1b[?25h");
  screen.showCursor(CursorShape::Block);
  EXPECT_EQ(renderer.render(screen), "\x1b[1 q");
  screen.hideCursor();
  EXPECT_EQ(renderer.render(screen), " \x1b[?25l");
  screen.showCursor(CursorShape::Block);
  EXPECT_EQ(renderer.render(screen), "\b \b\x1b[?25h");
}

TEST(Renderer, TheBlankUnderThePromptCursorHasATextColourThatShowsOnBlack) {
  struct Case {
    int foreground;  // the entry's colour
    int palette;     // the text colour of the blank under the cursor, as ANSI numbers it
  };
  for (const Case& c : {Case{15, 15}, Case{4, 1}, Case{16 + 2, 2}, Case{0, 7}, Case{7, 7}}) {
    Renderer renderer;
    vterm_model::Screen terminal;
    Screen screen;
    put(screen, 5, 1, 2, "Livello [1-9]:? ");
    terminal.feed(renderer.render(screen));
    screen.setForeground(c.foreground);
    screen.showCursor(CursorShape::Underline);
    terminal.feed(renderer.render(screen));
    EXPECT_EQ(terminal.cell(5, 17).foreground, c.palette) << c.foreground;
    EXPECT_EQ(terminal.cursor().column, 17);
    // A typed digit takes the cell; the blank after it carries the colour.
    screen.writeChars("7");
    terminal.feed(renderer.render(screen));
    EXPECT_EQ(terminal.text(5, 17, 1), "7");
    EXPECT_EQ(terminal.cell(5, 18).foreground, c.palette) << c.foreground;
    EXPECT_EQ(terminal.cursor().column, 18);
    EXPECT_EQ(terminal.cell(5, 18).background, 0);
    screen.hideCursor();
    EXPECT_EQ(renderer.render(screen), " \x1b[?25l") << "a plain blank again, one byte";
  }
}

TEST(Renderer, TheCellUnderThePromptCursorIsReversedUntilAColourIsReported) {
  Renderer::Options options;
  options.reverseCursorCellWithoutColour = true;
  Renderer renderer(options);
  vterm_model::Screen terminal;
  Screen screen;
  put(screen, 5, 1, 7, "Livello [1-9]:? 3");
  terminal.feed(renderer.render(screen));
  screen.setPosition(5, 17);
  screen.showCursor(CursorShape::Underline);
  const std::string prompt = renderer.render(screen);
  terminal.feed(prompt);
  EXPECT_EQ(terminal.cell(5, 17).background, 7) << "the entry's colour behind";
  EXPECT_EQ(terminal.cell(5, 17).foreground, 0);
  EXPECT_EQ(terminal.text(5, 17, 1), "3");
  EXPECT_EQ(prompt.find("\x1b]12;"), std::string::npos) << "a colour unknown is not changed";
  EXPECT_EQ(renderer.refresh(), "") << "nothing has changed";

  // The colour is reported: the cell as it is, the cursor light grey.
  renderer.changes().setCursorColourReported("rgb:ffff/8888/0000");
  const std::string refreshed = renderer.refresh();
  terminal.feed(refreshed);
  EXPECT_EQ(terminal.cell(5, 17).background, 0);
  EXPECT_EQ(terminal.cell(5, 17).foreground, 7);
  EXPECT_EQ(terminal.cursor().column, 17);
  EXPECT_NE(refreshed.find(CURSOR_COLOUR), std::string::npos);
  EXPECT_EQ(renderer.refresh(), "");

  // Nothing to refresh on a terminal whose content is not known.
  EXPECT_EQ(Renderer(options).refresh(), "");
  renderer.suspend();
  EXPECT_EQ(renderer.refresh(), "");
}

TEST(Renderer, TheCursorIsGivenBackAsFoundOnlyWhereAPromptChangedIt) {
  // No prompt: neither shape nor colour is touched at the end.
  const std::string REPORTED = "\x1b]12;rgb:ffff/8888/0000\x1b\\";
  Renderer untouched;
  Screen screen = editorScreen();
  untouched.changes().setCursorStyleToRestore(2);
  untouched.changes().setCursorColourReported("rgb:ffff/8888/0000");
  untouched.render(screen);
  EXPECT_EQ(untouched.changes().cursorRestore(), "\x1b[0m\x1b[?25h");
  EXPECT_EQ(untouched.handBack(screen), "\x1b[0m\x1b[?25h");  // the cursor stands after the help line

  // A prompt changed both: the style and the colour the terminal reported
  // come back; the emergency restore says the same.
  for (int style : {0, 2, 6}) {
    Renderer renderer;
    renderer.changes().setCursorStyleToRestore(style);
    renderer.changes().setCursorColourReported("rgb:ffff/8888/0000");
    renderer.render(screen);
    Screen prompt = screen;
    prompt.setPosition(1, 56);
    prompt.showCursor(CursorShape::Underline);
    EXPECT_NE(renderer.render(prompt).find(CURSOR_COLOUR), std::string::npos);
    const std::string restore = "\x1b[0m\x1b[" + std::to_string(style) + " q" + REPORTED + "\x1b[?25h";
    EXPECT_EQ(renderer.changes().cursorRestore(), restore) << style;
    prompt.hideCursor();
    renderer.render(prompt);
    EXPECT_EQ(renderer.changes().cursorRestore(), restore) << "hidden again, still changed";
    EXPECT_EQ(renderer.handBack(prompt), "\b" + restore) << style;
    EXPECT_EQ(renderer.changes().cursorRestore(), "\x1b[0m\x1b[?25h") << "given back";
  }
}

TEST(Renderer, TheCursorColourIsChangedOnlyWhereItCanBeGivenBack) {
  struct Case {
    std::string reported;  // the colour the terminal reported, if any
    std::string prompt;    // the bytes when a prompt shows the cursor
    std::string reset;     // what gives the colour back
  };
  for (const Case& c : {Case{"rgb:0000/0000/0000", " \b\x1b[3 q" + CURSOR_COLOUR + "\x1b[?25h", "\x1b]12;rgb:0000/0000/0000\x1b\\"},
                        Case{"", " \b\x1b[3 q\x1b[?25h", ""}}) {  // nothing known: never changed
    Renderer renderer;
    if (!c.reported.empty()) renderer.changes().setCursorColourReported(c.reported);
    Screen screen;
    put(screen, 1, 1, 7, "x");
    renderer.render(screen);
    screen.showCursor(CursorShape::Underline);
    EXPECT_EQ(renderer.render(screen), c.prompt);
    EXPECT_EQ(renderer.changes().cursorRestore(), "\x1b[0m\x1b[0 q" + c.reset + "\x1b[?25h");
  }
}

TEST(Renderer, NormalEndErasesInTheTerminalsOwnColours) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  screen.setForeground(7);
  screen.clear();
  // Attributes reset before the erase, the cursor at the top-left; no erase
  // in black first.
  EXPECT_EQ(renderer.handBack(screen), "\x1b[0m\x1b[?25h\x1b[2J\x1b[H");
}

TEST(Renderer, LinuxConsoleCursorHasNoDecscusr) {
  Renderer renderer(Renderer::Options{true});
  Screen screen;
  put(screen, 3, 5, 7, "x");
  renderer.render(screen);
  screen.setPosition(2, 1);
  screen.showCursor(CursorShape::Block);
  const std::string bytes = renderer.render(screen);
  EXPECT_EQ(bytes, "\x1b[2H \b\x1b[?4c\x1b[?25h");  // the lower half: no DECSCUSR, no OSC
  screen.showCursor(CursorShape::Underline);
  EXPECT_EQ(renderer.render(screen), "\x1b[?2c");
  screen.setPosition(3, 1);
  const std::string back = renderer.handBack(screen);
  EXPECT_EQ(back.find(" q"), std::string::npos);
  EXPECT_EQ(back, " \r\n \b\x1b[0m\x1b[?0c\x1b[?25h");
}

TEST(Renderer, HandBackPutsTheCursorAtTheOutputPosition) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  screen.setPosition(12, 7);
  EXPECT_EQ(renderer.handBack(screen), "\x1b[12;7H\x1b[0m\x1b[?25h");
  // Afterwards the terminal is not ours: a new render starts afresh.
  EXPECT_EQ(renderer.render(Screen{}).substr(0, CLEAR.size()), CLEAR);
}

TEST(Renderer, HandBackPastTheRightEdgeGoesToTheNextLine) {
  Renderer renderer;
  Screen screen;
  put(screen, 1, 1, 7, "x");
  renderer.render(screen);
  screen.setPosition(3, 81);
  EXPECT_EQ(renderer.handBack(screen), "\x1b[4H\x1b[0m\x1b[?25h");
}

TEST(Renderer, HandBackBeforeAnyFrameSendsNothing) {
  Renderer renderer;
  EXPECT_EQ(renderer.handBack(Screen{}), "");
}

TEST(Renderer, SmallTerminalShowsThePartThatFits) {
  Renderer renderer;
  renderer.setSize(10, 40);
  Screen screen;
  screen.setForeground(7);
  for (int r = 1; r <= 25; ++r) {
    screen.setPosition(r, 1);
    screen.writeChars(std::string(80, 'X'));
  }
  const std::string bytes = renderer.render(screen);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'X'), 400);
  // After the last column the cursor position is unknown: absolute moves,
  // and never a line feed that could scroll.
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[10H"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[11H"), std::string::npos);
  // Changes outside the visible part send nothing.
  put(screen, 20, 70, 2, "y");
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, ResizeRepaintsEverything) {
  Renderer renderer;
  renderer.setSize(10, 40);
  Screen screen = editorScreen();
  renderer.render(screen);
  renderer.setSize(25, 80);
  renderer.invalidate();
  const std::string repaint = renderer.repaint();
  Renderer fresh;
  EXPECT_EQ(repaint, fresh.render(screen));
}

TEST(Renderer, SuspendRestoresAndTheNextFrameRepaints) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  screen.setPosition(3, 3);
  renderer.render(screen);
  EXPECT_EQ(renderer.suspend(), "\x1b[3;3H\x1b[0m\x1b[?25h");
  EXPECT_FALSE(renderer.painted());
  Renderer fresh;
  EXPECT_EQ(renderer.repaint(), fresh.render(screen));
}

}  // namespace

namespace {

TEST(Renderer, BlankedScreenIsOneErase) {
  Renderer renderer;
  Screen screen = editorScreen();
  renderer.render(screen);
  screen.setForeground(7);
  screen.clear();
  EXPECT_EQ(renderer.render(screen), "\x1b[2J");
  EXPECT_EQ(renderer.render(screen), "");
}

TEST(Renderer, BlankedRestOfARowIsOneErase) {
  Renderer renderer;
  Screen screen;
  put(screen, 1, 40, 7, "Livello: n. 3 ");
  put(screen, 2, 1, 7, "x");
  renderer.render(screen);
  put(screen, 1, 40, 7, std::string(14, ' '));
  EXPECT_EQ(renderer.render(screen), "\x1b[1;40H\x1b[K");
  // Two blanks are cheaper written than erased.
  put(screen, 3, 1, 7, "ab");
  renderer.render(screen);
  put(screen, 3, 1, 7, "  ");
  EXPECT_EQ(renderer.render(screen), "\r  ");
}

}  // namespace

namespace {

// Cells whose background is not black, on libvterm: erased cells take the
// terminal's default background there, written ones the current one.
int cellsNotBlack(const vterm_model::Screen& terminal) {
  int count = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) count += terminal.cell(r, c).background != 0 ? 1 : 0;
  }
  return count;
}

Renderer::Options withoutBce() {
  Renderer::Options options;
  options.backgroundColourErase = false;
  return options;
}

TEST(Renderer, WithoutBackgroundColourEraseEveryCellIsPaintedBlack) {
  Renderer renderer(withoutBce());
  vterm_model::Screen terminal;
  Screen screen = editorScreen();
  const std::string first = renderer.render(screen);
  terminal.feed(first);
  EXPECT_EQ(first.substr(0, 10), "\x1b[?25l\x1b[0m");
  EXPECT_FALSE(erasesInColour(first));
  EXPECT_EQ(cellsNotBlack(terminal), 0);
  EXPECT_EQ(terminal.text(24, 1, 5), "<Frec");

  // A status line blanked to the end of its row, then the whole screen
  // blanked: painted, not erased.
  std::string later;
  put(screen, 1, 40, 7, "Livello: n. 3 ");
  later += renderer.render(screen);
  put(screen, 1, 40, 7, std::string(14, ' '));
  later += renderer.render(screen);
  screen.clear();
  later += renderer.render(screen);
  terminal.feed(later);
  EXPECT_FALSE(erasesInColour(later));
  EXPECT_EQ(cellsNotBlack(terminal), 0);
  EXPECT_EQ(terminal.text(24, 1, 5), "     ");

  // The same frames on a terminal with it stay as they are.
  Renderer bce;
  EXPECT_EQ(bce.render(editorScreen()).substr(0, CLEAR.size()), CLEAR);
}

TEST(Renderer, WithoutBackgroundColourEraseALargerTerminalIsClearedInItsOwnColours) {
  Renderer renderer(withoutBce());
  renderer.setSize(40, 100);
  const std::string first = renderer.render(editorScreen());
  EXPECT_EQ(first.substr(0, 14), "\x1b[?25l\x1b[0m\x1b[2J");
  vterm_model::Screen terminal(40, 100);
  terminal.feed(first);
  EXPECT_FALSE(erasesInColour(first));
  EXPECT_EQ(cellsNotBlack(terminal), 0);
  EXPECT_EQ(terminal.cell(30, 90).background, -1) << "beyond the screen: the terminal's own colours";
}

}  // namespace
