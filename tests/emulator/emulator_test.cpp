// The built editor in a pseudo-terminal, every byte it writes fed into
// libvterm: cells (glyph, foreground, background) and the cursor (visible,
// position, shape) on the main roads, on terminals with and without
// background-colour erase, the Linux console, and a terminal that cannot
// address the cursor. libvterm answers the editor's start-up questions; the
// test puts its own answers where libvterm has none.
//
// Usage: emulator_tests PATH/TO/gravlin-editor [gtest options]
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "emulated_terminal.h"
#include "terminal_bytes.h"

namespace {

using emulator::EmulatedTerminal;
using emulator::Options;
using terminal_bytes::erasesInColour;
using terminal_bytes::setsCursorStyle;
using namespace std::chrono_literals;

std::string program;

// ANSI palette numbers as libvterm reports them.
constexpr int BLACK = 0, RED = 1, GREEN = 2, GREY = 7, WHITE = 15, DEFAULT = -1;
constexpr int BLOCK_SHAPE = 1, UNDERLINE_SHAPE = 2, BAR_SHAPE = 3;
const std::string FULL_BLOCK = "\xe2\x96\x88";
const std::string HELP = "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci";
const int MARKS[][2] = {{4, 10}, {14, 10}, {15, 9}, {15, 10}, {15, 11}, {16, 10}, {24, 10}};

const std::string RIGHT = "\x1b[C", DOWN = "\x1b[B", INSERT = "\x1b[2~", ESCAPE = "\x1b";
const std::string NO_ALT_MODE = "\x1b[?1036;0$y";  // libvterm's answer: no such mode
const std::string COLOUR_QUESTION = "\x1b]12;?\x1b\\";
const std::string RESET_AND_ASK = "\x1b]112\x1b\\" + COLOUR_QUESTION + "\x1b[c";
const std::string ORANGE_REPORTED = "rgb:ffff/8888/0000", BLACK_REPORTED = "rgb:0000/0000/0000";
const std::string LIGHT_GREY_CURSOR = "\x1b]12;rgb:c0/c0/c0\x1b\\";
const std::string XTERM_KEYPAD_ON = "\x1b[?1h\x1b=", XTERM_KEYPAD_OFF = "\x1b[?1l\x1b>";

Options on(std::string term, std::string before = "", std::string inputFile = "") {
  Options options;
  options.term = std::move(term);
  options.before = std::move(before);
  options.inputFile = std::move(inputFile);
  return options;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

bool isMark(int x, int y) {
  for (const auto& mark : MARKS) {
    if (mark[0] == x && mark[1] == y) return true;
  }
  return false;
}

class Emulator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "gravlin-vterm-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder = name;
  }
  void TearDown() override {
    terminal.reset();
    const std::string remove = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
  }

  EmulatedTerminal& start(Options options = {}) {
    options.folder = folder;
    term = options.term;
    terminal = std::make_unique<EmulatedTerminal>(program, options);
    return *terminal;
  }

  EmulatedTerminal& startEditor(Options options = {}) {
    EmulatedTerminal& t = start(std::move(options));
    EXPECT_TRUE(t.waitForText(24, 1, HELP)) << "the first screen";
    return t;
  }

  std::string dataFile() const {
    std::ifstream file(folder + "/gravlin.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // The editor's picture: the grid green with its red marks and the cells
  // given as set, the help line red, and every cell on black.
  void expectEditorScreen(const std::vector<std::pair<int, int>>& set = {}) {
    EmulatedTerminal& t = *terminal;
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool on = false;
        for (auto [sx, sy] : set) on = on || (sx == x && sy == y);
        const emulator::Cell cell = t.cell(y + 1, x + 1);
        ASSERT_EQ(cell.glyph, on ? FULL_BLOCK : ".") << "cell " << x << "," << y;
        ASSERT_EQ(cell.foreground, isMark(x, y) ? RED : GREEN) << "cell " << x << "," << y;
      }
      ASSERT_EQ(t.text(y + 1, 33, 4), "   *") << "row " << y + 1;
      ASSERT_EQ(t.cell(y + 1, 36).foreground, GREEN);
    }
    ASSERT_EQ(t.text(24, 1, static_cast<int>(HELP.size())), HELP);
    ASSERT_EQ(t.cell(24, 1).foreground, RED);
    expectAllBlack();
  }

  void expectAllBlack() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(terminal->cell(r, c).background, BLACK) << "cell " << r << "," << c;
    }
  }

  // After the normal end: every cell blank in the terminal's own colours.
  void expectHandedBackBlank() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const emulator::Cell cell = terminal->cell(r, c);
        ASSERT_EQ(cell.glyph, " ") << "cell " << r << "," << c;
        ASSERT_EQ(cell.background, DEFAULT) << "cell " << r << "," << c;
      }
    }
    const emulator::Cursor cursor = terminal->cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.column, 1);
  }

  // A save of level 1 with the flag 3, through a refused entry first; the
  // shape of the text cursor at each step.
  void saveLevelOne(const std::function<bool()>& insertShown = {}) {
    EmulatedTerminal& t = *terminal;
    t.type("S");
    ASSERT_TRUE(t.waitForText(1, 40, "Livello [1-9]:? "));
    ASSERT_TRUE(t.waitFor([&] { return t.cursor().visible; }));
    EXPECT_EQ(t.cursor().row, 1);
    EXPECT_EQ(t.cursor().column, 56);
    // Where the terminal reported no cursor colour (libvterm reports none)
    // the cell under the cursor is in reverse, grey behind: the cursor's
    // own colour may be black. Where it reported one, and on the Linux
    // console, the blank under it has a text colour that shows on black, for
    // terminals that draw the cursor in its cell's text colour.
    const bool linux = term.rfind("linux", 0) == 0 || term.rfind("con", 0) == 0;
    const bool reversed = !t.reportsCursorColour() && !linux;
    const auto cursorCellShows = [&](int column) {
      return reversed ? t.cell(1, column).background == GREY : t.cell(1, column).foreground > BLACK;
    };
    EXPECT_TRUE(t.waitFor([&] { return cursorCellShows(56); })) << t.cell(1, 56).foreground;
    t.type("7");
    EXPECT_TRUE(t.waitFor([&] { return t.text(1, 56, 1) == "7" && t.cursor().column == 57; }));
    EXPECT_TRUE(cursorCellShows(57)) << "the blank after the typed digit";
    EXPECT_EQ(t.cell(1, 56).background, BLACK) << "the cell the cursor left";
    t.type("");
    ASSERT_TRUE(t.waitFor([&] { return t.text(1, 56, 1) == " " && t.cursor().column == 56; }));
    if (!insertShown) {
      EXPECT_EQ(t.cursor().shape, UNDERLINE_SHAPE) << "overwrite mode";
    }
    t.type("1,5\r");
    ASSERT_TRUE(t.waitForText(3, 1, "Ricominciare da capo"));
    ASSERT_TRUE(t.waitForText(4, 1, "Livello [1-9]:? "));
    EXPECT_EQ(t.text(2, 37, 44), std::string(44, ' ')) << "row 2 untouched by the refusal";
    ASSERT_TRUE(t.waitFor([&] { return t.cursor().visible && t.cursor().row == 4 && t.cursor().column == 17; }));
    t.type(INSERT);
    EXPECT_TRUE(t.waitFor(insertShown ? insertShown : [&] { return t.cursor().shape == BLOCK_SHAPE; })) << "insert mode";
    t.type("1\r");
    ASSERT_TRUE(t.waitForText(2, 40, "Croce [si'= &h03 no= altro]? "));
    t.type("&h03\r");
    ASSERT_TRUE(t.waitFor([&] { return t.text(1, 37, 44) == std::string(44, ' ') && !t.cursor().visible; }))
        << "the redraw after the save";
  }

  std::string folder;
  std::string term;  // the terminal type of the last start
  std::unique_ptr<EmulatedTerminal> terminal;
};

TEST_F(Emulator, MainRoadsOnXterm) {
  // The user's shell left a steady bar cursor and an orange cursor colour,
  // which the terminal reports (libvterm does not: the test answers), and
  // after a reset its default, black.
  Options options = on("xterm-256color", "\x1b[6 q");
  options.cursorColourDefault = BLACK_REPORTED;
  options.cursorColourSet = ORANGE_REPORTED;
  EmulatedTerminal& t = start(options);
  ASSERT_TRUE(t.waitForText(24, 1, HELP));
  expectEditorScreen();
  EXPECT_FALSE(t.cursor().visible);
  EXPECT_EQ(t.received().find("\x1bP$q q\x1b\\"), 0u) << "the cursor style asked first";
  EXPECT_LT(t.received().find(COLOUR_QUESTION), t.received().find("\x1b[c")) << "the colour before the attributes";
  EXPECT_NE(t.received().find("\x1b[c" + XTERM_KEYPAD_ON), std::string::npos) << "keypad mode after the questions";
  EXPECT_FALSE(setsCursorStyle(t.received())) << "no prompt yet";

  // Moves and flips.
  t.type(RIGHT);
  t.type(DOWN);
  ASSERT_TRUE(t.waitFor([&] { return t.cell(2, 2).foreground == WHITE; }));
  EXPECT_EQ(t.cell(1, 1).foreground, GREEN);
  EXPECT_EQ(t.cell(1, 2).foreground, GREEN);
  t.type(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.cell(2, 2).glyph == FULL_BLOCK; }));
  EXPECT_EQ(t.cell(2, 2).foreground, WHITE);

  saveLevelOne();
  expectEditorScreen({{1, 1}});
  const std::string data = dataFile();
  ASSERT_EQ(data.size(), 92u + 7083u + 89u);
  EXPECT_EQ(static_cast<unsigned char>(data[92 + 7083]), 0x03);

  // A load shows its status lines over the loaded grid.
  t.type("C");
  ASSERT_TRUE(t.waitForText(1, 40, "Leggi livello [1-9]:? "));
  t.type("1\r");
  ASSERT_TRUE(t.waitForText(1, 40, "Livello: n. 1 "));
  ASSERT_TRUE(t.waitForText(2, 40, "Croce  : &h3"));
  EXPECT_EQ(t.cell(2, 2).glyph, FULL_BLOCK);
  EXPECT_FALSE(t.cursor().visible);
  expectAllBlack();

  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  expectHandedBackBlank();
  EXPECT_EQ(t.cursor().shape, BAR_SHAPE) << "the shape the terminal had";
  EXPECT_FALSE(t.cursor().blinking);
  const std::string run = t.received();
  EXPECT_NE(run.find(LIGHT_GREY_CURSOR), std::string::npos) << "light grey at the prompts";
  const std::size_t reset = run.rfind(RESET_AND_ASK);
  ASSERT_GT(reset, run.rfind(LIGHT_GREY_CURSOR)) << "reset and asked again at the end";
  EXPECT_GT(run.rfind("\x1b]12;" + ORANGE_REPORTED + "\x1b\\"), reset) << "not the default: set again as reported";
  EXPECT_EQ(t.cursorColourSet(), ORANGE_REPORTED);
  EXPECT_EQ(run.substr(run.size() - XTERM_KEYPAD_OFF.size()), XTERM_KEYPAD_OFF) << "keypad mode off, last";
  EXPECT_EQ(t.received().find("\x1b[?1036"), t.received().find("\x1b[?1036$p")) << "no such mode in libvterm";
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

TEST_F(Emulator, ErrorStopLeavesItsReport) {
  EmulatedTerminal& t = startEditor();
  t.type("S");
  ASSERT_TRUE(t.waitForText(1, 40, "Livello [1-9]:? "));
  t.type("-100\r");
  ASSERT_TRUE(t.waitForText(2, 40, "Croce [si'= &h03 no= altro]? "));
  t.type("0\r");
  ASSERT_TRUE(t.waitFor([&] { return t.text(6, 1, 39) == "Premere un tasto per tornare al sistema"; }))
      << t.text(3) << "\n" << t.text(4) << "\n" << t.text(5) << "\n" << t.text(6);
  EXPECT_EQ(t.text(4, 1, 51), "Numero del record errato nel modulo GRAVLIN  all'in");
  // The stop pauses and throws away what was typed meanwhile: keep pressing.
  std::optional<int> status;
  for (int i = 0; i < 50 && !status; ++i) {
    t.type("x");
    status = t.waitExit(200ms);
  }
  ASSERT_EQ(status, 1);
  EXPECT_EQ(t.text(4, 1, 24), "Numero del record errato") << "the report stays";
  EXPECT_EQ(t.cell(4, 1).background, BLACK);
  EXPECT_EQ(t.cell(1, 1).glyph, ".");
  EXPECT_TRUE(t.cursor().visible);
  EXPECT_EQ(t.cursor().row, 7);
  EXPECT_EQ(t.cursor().column, 1);
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

TEST_F(Emulator, WithoutAPromptTheCursorShapeIsNotTouched) {
  EmulatedTerminal& t = startEditor(on("xterm-256color", "\x1b[4 q"));  // a steady underline
  t.type(RIGHT);
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  EXPECT_FALSE(setsCursorStyle(t.received()));
  EXPECT_EQ(t.received().find("\x1b]12;", t.received().find(COLOUR_QUESTION) + 1), std::string::npos) << "nor its colour";
  EXPECT_EQ(t.cursor().shape, UNDERLINE_SHAPE);
  EXPECT_FALSE(t.cursor().blinking);
  expectHandedBackBlank();
}

TEST_F(Emulator, AltSendsEscapeWhileTheEditorRunsWhereTheTerminalHasTheMode) {
  Options options;
  options.folder = folder;
  terminal = std::make_unique<EmulatedTerminal>(program, options);
  EmulatedTerminal& t = *terminal;
  t.replaceAnswer(NO_ALT_MODE, "\x1b[?1036;2$y");  // as xterm: the mode exists and is off
  ASSERT_TRUE(t.waitForText(24, 1, HELP));
  ASSERT_TRUE(t.waitFor([&] { return t.received().find("\x1b[?1036h") != std::string::npos; }));
  EXPECT_GT(t.received().find("\x1b[?1036h"), t.received().find("\x1b[?1036$p"));
  EXPECT_EQ(t.received().find("\x1b[?1036l"), std::string::npos);
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  EXPECT_NE(t.received().rfind("\x1b[?1036l"), std::string::npos) << "given back as it was";
  EXPECT_NE(t.answered().find("\x1b[?1036;2$y"), std::string::npos);
}

TEST_F(Emulator, WithoutBackgroundColourEraseEveryCellIsPaintedBlack) {
  EmulatedTerminal& t = startEditor(on("screen"));
  expectEditorScreen();
  EXPECT_EQ(t.received().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(t.received().find("\x1b[K"), std::string::npos);
  saveLevelOne();
  t.type("C");
  ASSERT_TRUE(t.waitForText(1, 40, "Leggi livello [1-9]:? "));
  t.type("1\r");
  ASSERT_TRUE(t.waitForText(2, 40, "Croce  : &h3"));
  expectAllBlack();
  const std::string run = t.received();
  EXPECT_FALSE(erasesInColour(run));
  EXPECT_EQ(run.find("\x1b[K"), std::string::npos);
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  EXPECT_FALSE(erasesInColour(t.received()));
  expectHandedBackBlank();
}

TEST_F(Emulator, WithoutAReportTheCursorColourIsLeftAlone) {
  EmulatedTerminal& t = startEditor();  // libvterm does not answer OSC 12
  saveLevelOne();
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  const std::string run = t.received();
  const std::size_t question = run.find(COLOUR_QUESTION);
  ASSERT_NE(question, std::string::npos);
  EXPECT_EQ(run.find("\x1b]12;", question + 1), std::string::npos) << "no colour set";
  EXPECT_EQ(run.find("\x1b]112"), std::string::npos) << "nor reset";
  expectHandedBackBlank();
}

TEST_F(Emulator, ACursorColourThatWasTheDefaultIsLeftToTheTerminalsReset) {
  // The terminal's default, which it reports as a colour (VTE, kitty and
  // Alacritty report one for a cursor that takes its cell's colours): the
  // reset gives it back, and no colour is set after it.
  Options options;
  options.cursorColourDefault = ORANGE_REPORTED;
  EmulatedTerminal& t = startEditor(options);
  saveLevelOne();
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  const std::string run = t.received();
  EXPECT_NE(run.find(LIGHT_GREY_CURSOR), std::string::npos) << "light grey at the prompts";
  const std::size_t reset = run.rfind(RESET_AND_ASK);
  ASSERT_GT(reset, run.rfind(LIGHT_GREY_CURSOR));
  EXPECT_EQ(run.find("\x1b]12;rgb", reset), std::string::npos) << "no colour set after the reset";
  EXPECT_EQ(t.cursorColourSet(), std::nullopt) << "the terminal's own default";
  expectHandedBackBlank();
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

TEST_F(Emulator, ThePromptCellIsReversedUntilAColourIsReported) {
  // The answers come late (a slow link): a prompt before them shows its
  // cell in reverse, which turns to the light grey cursor on the cell's own
  // colours once the colour is reported.
  Options options;
  options.answerDelay = 400ms;
  options.cursorColourDefault = ORANGE_REPORTED;
  EmulatedTerminal& t = startEditor(options);
  t.type("S");
  ASSERT_TRUE(t.waitForText(1, 40, "Livello [1-9]:? "));
  ASSERT_TRUE(t.waitFor([&] { return t.cursor().visible; }));
  ASSERT_EQ(t.answersDelivered(), 0u) << "the test's premise: no answer yet";
  EXPECT_EQ(t.cell(1, 56).background, GREY) << "reversed while nothing is known";
  EXPECT_EQ(t.received().find(LIGHT_GREY_CURSOR), std::string::npos);
  ASSERT_TRUE(t.waitFor([&] { return t.received().find(LIGHT_GREY_CURSOR) != std::string::npos; }))
      << "light grey once the colour is reported";
  ASSERT_TRUE(t.waitFor([&] { return t.cell(1, 56).background == BLACK; }));
  EXPECT_GT(t.cell(1, 56).foreground, BLACK);
  EXPECT_EQ(t.cursor().column, 56);
  EXPECT_TRUE(t.cursor().visible);
  t.type("\x03");  // the break
  ASSERT_TRUE(t.waitForText(1, 56, "*Interruzione*"));
  std::optional<int> status;
  for (int i = 0; i < 50 && !status; ++i) {
    t.type("x");
    status = t.waitExit(200ms);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.cursorColourSet(), std::nullopt);
}

// Keypad transmit mode from terminfo, on while the editor runs and off at
// every end; the keys in both forms. st sends editing controls for Delete,
// Insert and Ctrl+End while the mode is off.
struct KeypadCase {
  const char* term;
  std::string on, off;
  std::string home, del, insert, ctrlEnd;  // what the keys send
};

void PrintTo(const KeypadCase& c, std::ostream* os) { *os << c.term << (c.del == "\x1b[P" ? " (keypad off)" : ""); }

class Keypad : public Emulator, public ::testing::WithParamInterface<KeypadCase> {};

TEST_P(Keypad, OnWhileRunningOffAtTheEndAndBothFormsOfTheKeys) {
  const KeypadCase& c = GetParam();
  EmulatedTerminal& t = startEditor(on(c.term));
  const std::size_t keypad = t.received().find(c.on);
  ASSERT_NE(keypad, std::string::npos);
  EXPECT_GT(keypad, t.received().find("\x1b[c")) << "after the questions";
  t.type("S");
  ASSERT_TRUE(t.waitForText(1, 40, "Livello [1-9]:? "));
  t.type("123");
  ASSERT_TRUE(t.waitForText(1, 56, "123"));
  t.type(c.home);
  t.type(c.del);
  ASSERT_TRUE(t.waitForText(1, 56, "23 ")) << t.text(1, 40, 40);
  t.type(c.insert);
  ASSERT_TRUE(t.waitFor([&] { return t.cursor().shape == BLOCK_SHAPE; })) << "insert mode";
  t.type("9");
  ASSERT_TRUE(t.waitForText(1, 56, "923"));
  t.type(c.ctrlEnd);  // to the end of the entry: Ctrl+End erases from the cursor
  ASSERT_TRUE(t.waitForText(1, 56, "9  "));
  t.type("\r");
  ASSERT_TRUE(t.waitForText(2, 40, "Croce [si'= &h03 no= altro]? "));
  t.type("0\r");
  ASSERT_TRUE(t.waitFor([&] { return !t.cursor().visible && t.text(1, 40, 5) == "     "; }));
  EXPECT_EQ(t.received().find(c.off), std::string::npos) << "on for the whole run";
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  const std::string run = t.received();
  EXPECT_EQ(run.substr(run.size() - c.off.size()), c.off);
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Keypad,
    ::testing::Values(KeypadCase{"xterm-256color", XTERM_KEYPAD_ON, XTERM_KEYPAD_OFF, "\x1bOH", "\x1b[3~", "\x1b[2~", "\x1b[1;5F"},
                      KeypadCase{"st", XTERM_KEYPAD_ON, XTERM_KEYPAD_OFF, "\x1b[1~", "\x1b[3~", "\x1b[2~", "\x1b[1;5F"},
                      KeypadCase{"st", XTERM_KEYPAD_ON, XTERM_KEYPAD_OFF, "\x1b[H", "\x1b[P", "\x1b[4h", "\x1b[J"}));

TEST_F(Emulator, TheEmergencyRestoreTurnsKeypadModeOffToo) {
  EmulatedTerminal& t = startEditor(on("st"));
  t.type("S");
  ASSERT_TRUE(t.waitForText(1, 40, "Livello [1-9]:? "));
  kill(t.pid(), SIGSEGV);
  const std::optional<int> status = t.waitExit();
  ASSERT_EQ(status, 128 + SIGSEGV);
  const std::string run = t.received();
  EXPECT_NE(run.rfind(XTERM_KEYPAD_OFF), std::string::npos);
  EXPECT_GT(run.rfind(XTERM_KEYPAD_OFF), run.rfind("\x1b[?25h")) << run.substr(run.size() - 40);
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

// Locales whose character set is not UTF-8: the blocks through the
// alternate character set where the terminal's entry has the solid block,
// '#' otherwise; never a byte an 8-bit terminal takes as a C1 control.
std::string latin1LocalePath() {
  static std::string path;
  if (path.empty()) {
    std::string folder = (std::filesystem::temp_directory_path() / "gravlin-locale-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return {};
    const std::string command = "localedef -i en_US -f ISO-8859-1 '" + folder + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    path = folder;
  }
  return path;
}

bool hasC1(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char b) {
    const auto c = static_cast<unsigned char>(b);
    return c >= 0x80 && c <= 0x9F;
  });
}

struct LocaleCase {
  const char* name;
  const char* term;
  std::string locale;
  std::string block;  // the bytes of the full block
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class EightBitLocale : public Emulator, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(EightBitLocale, NoC1ByteAndTheBlockDrawnAsTheTerminalCan) {
  const LocaleCase& c = GetParam();
  Options options = on(c.term);
  options.locale = c.locale;
  options.eightBit = true;
  if (c.locale != "C") {
    options.localePath = latin1LocalePath();
    ASSERT_FALSE(options.localePath.empty()) << "localedef could not build en_US.ISO-8859-1 (the locales package)";
  }
  EmulatedTerminal& t = startEditor(options);
  const std::size_t start = t.received().size();
  t.type(" ");
  ASSERT_TRUE(t.waitFor([&] { return t.received().find(c.block, start) != std::string::npos; }));
  EXPECT_EQ(t.received().find("\xe2\x96\x88"), std::string::npos) << "no UTF-8";
  if (c.block == "#") {
    EXPECT_EQ(t.text(1, 1, 2), "#.");
  }
  if (std::string_view(c.term) == "linux") {
    saveLevelOne([&] { return t.received().find("\x1b[?4c") != std::string::npos; });  // no DECSCUSR there
  } else {
    saveLevelOne();
  }
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  EXPECT_FALSE(hasC1(t.received()));
  expectHandedBackBlank();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, EightBitLocale,
    ::testing::Values(LocaleCase{"C_xterm", "xterm-256color", "C", "#"},
                      LocaleCase{"Latin1_xterm", "xterm-256color", "en_US.ISO-8859-1", "#"},
                      // screen's entry has the solid block, through SO and SI once
                      // G1 is the line-drawing set.
                      LocaleCase{"C_screen", "screen", "C", "\x0e" "0\x0f"},
                      LocaleCase{"Latin1_linux", "linux", "en_US.ISO-8859-1", "\x0e" "0\x0f"}));

// A string a terminal sends with its 8-bit introducer carries a save (S, 1,
// Enter, 3, Enter); dropped whole, none of it acts, and the key after it is
// the first to count.
TEST_F(Emulator, EightBitStringsNeverActAsKeys) {
  struct Case {
    const char* name;
    std::string locale;
    std::string string;
    std::string block;  // the bytes of the flipped cell
  };
  const std::string save = "S1\r3\r";
  const Case cases[] = {
      {"C, OSC ended by BEL", "C", "\x9d" + save + "\a", "#"},
      {"C, DCS ended by 8-bit ST", "C", "\x90" + save + "\x9c", "#"},
      {"C, APC ended by ESC \\", "C", "\x9f" + save + "\x1b\\", "#"},
      {"UTF-8, OSC as its code point", "C.UTF-8", "\xc2\x9d" + save + "\xc2\x9c", FULL_BLOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.locale = c.locale;
    options.eightBit = c.locale == "C";
    EmulatedTerminal& t = startEditor(options);
    const std::size_t start = t.received().size();
    t.type(c.string + " ");
    ASSERT_TRUE(t.waitFor([&] { return t.received().find(c.block, start) != std::string::npos; })) << "the flip";
    EXPECT_EQ(t.text(1, 40, 41), std::string(41, ' ')) << "no prompt";
    EXPECT_EQ(t.received().find("Livello", start), std::string::npos);
    t.type(ESCAPE);
    ASSERT_EQ(t.waitExit(), 0);
    const std::string data = folder + "/gravlin.bin";
    EXPECT_NE(access(data.c_str(), F_OK), 0) << "nothing saved";
    std::remove(data.c_str());
    terminal.reset();
  }
}

TEST_F(Emulator, AnswersThatComeLateAreTakenNeverEchoed) {
  Options options;
  options.answerDelay = 400ms;  // a slow link
  EmulatedTerminal& t = start(options);
  ASSERT_TRUE(t.waitForText(24, 1, HELP));
  EXPECT_EQ(t.answersDelivered(), 0u) << "the first frame does not wait for the answers";
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(2s), 0);
  EXPECT_GT(t.answersDelivered(), 0u) << "the end waited for them";
  const std::size_t end = t.received().size();
  // Anything the terminal still sends now would be echoed.
  t.waitFor([] { return false; }, 600ms);
  EXPECT_EQ(t.received().substr(end), "");
  EXPECT_EQ(t.received().find("^["), std::string::npos);
  expectHandedBackBlank();
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

TEST_F(Emulator, UnderGnuScreenNoDcsQuestion) {
  struct Case {
    const char* term;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  for (const Case& c : {Case{"screen", {}}, Case{"screen.xterm-256color", {}}, Case{"xterm-256color", {{"STY", "4242.pts-1.host"}}}}) {
    Options options = on(c.term);
    options.environment = c.environment;
    EmulatedTerminal& t = startEditor(options);
    EXPECT_EQ(t.received().find("\x1b[c"), 0u) << c.term << ": the attributes only";
    EXPECT_EQ(t.received().find("\x1bP"), std::string::npos) << c.term;
    saveLevelOne();
    t.type(ESCAPE);
    ASSERT_EQ(t.waitExit(), 0) << c.term;
    EXPECT_EQ(t.received().find("\x1bP"), std::string::npos) << c.term;
    EXPECT_EQ(t.received().find("\x1b]"), std::string::npos) << c.term << ": no colour asked or changed";
    expectHandedBackBlank();
    terminal.reset();
  }
}

class LinuxConsole : public Emulator, public ::testing::WithParamInterface<const char*> {};

TEST_P(LinuxConsole, CursorSizeInsteadOfDecscusrAndNoQuestions) {
  EmulatedTerminal& t = startEditor(on(GetParam()));
  expectEditorScreen();
  // libvterm has no cursor sizes: the bytes tell.
  saveLevelOne([&] { return t.received().find("\x1b[?4c") != std::string::npos; });
  const std::string run = t.received();
  EXPECT_NE(run.find("\x1b[?2c"), std::string::npos) << "underline in overwrite mode";
  EXPECT_NE(run.find("\x1b[?4c"), std::string::npos) << "lower half in insert mode";
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  EXPECT_NE(t.received().rfind("\x1b[?0c"), std::string::npos) << "the default size at the end";
  EXPECT_FALSE(setsCursorStyle(t.received()));
  EXPECT_EQ(t.received().find("\x1bP"), std::string::npos) << "no status request";
  EXPECT_EQ(t.received().find("\x1b]"), std::string::npos) << "no OSC";
  EXPECT_EQ(t.received().find("\x1b[c"), std::string::npos) << "no attributes request";
  expectHandedBackBlank();
}

INSTANTIATE_TEST_SUITE_P(Names, LinuxConsole, ::testing::Values("linux", "linux-16color", "linux-m", "con80x25"));

TEST_F(Emulator, TerminalWithoutCursorAddressingIsRefused) {
  EmulatedTerminal& t = start(on("dumb"));
  ASSERT_EQ(t.waitExit(), 1);
  EXPECT_NE(t.received().find("cursor addressing and colours, at least 80 x 25"), std::string::npos)
      << t.received();
  EXPECT_EQ(t.received().find('\x1b'), std::string::npos) << "nothing drawn";
  EXPECT_TRUE(sameSettings(t.settingsNow(), t.settingsBefore()));
}

TEST_F(Emulator, RedirectedInputAndADumbScreenDrawNothing) {
  const std::string script = folder + "/keys";
  {
    std::ofstream keys(script, std::ios::binary);
    keys << " S";  // a flip, then a save whose entry the input's end cuts off
  }
  EmulatedTerminal& t = start(on("dumb", "", script));
  ASSERT_EQ(t.waitExit(), 1);
  // The report as plain text on standard output, nothing else.
  EXPECT_EQ(t.received().find('\x1b'), std::string::npos) << t.received();
  EXPECT_NE(t.received().find("Input oltre la fine del file nel modulo GRAVLIN"), std::string::npos);
}

TEST_F(Emulator, UnknownTerminalIsTakenForAnAnsiOne) {
  EmulatedTerminal& t = startEditor(on("no-such-terminal"));
  expectEditorScreen();
  t.type(ESCAPE);
  ASSERT_EQ(t.waitExit(), 0);
  expectHandedBackBlank();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_CTYPE, "C.UTF-8");  // libvterm's cells to UTF-8
  // Listing the tests needs no program.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH/TO/gravlin-editor [gtest options]\n", argv[0]);
    return 2;
  }
  program = argv[1];
  if (program[0] != '/') program = std::string(getcwd(nullptr, 0)) + "/" + program;
  return RUN_ALL_TESTS();
}
