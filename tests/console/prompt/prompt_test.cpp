// The prompt cycle: where the prompt, the entry and the refusal texts land on
// the screen, the values handed back, and the end of redirected input.
#include "console/core/call_site.h"
#include <string>
#include <vector>

#include "console/prompt/prompt.h"
#include "fixtures.h"

namespace {

using keys::ENTER;
using keys::ESC;
using keys::HOME;
using keys::LEFT;
using keys::RIGHT;
// The prompt is 14 characters and the input calls add "? ", so from column 40 it fills columns 40
// to 55 and the entry starts at 56. Asked again at column 1, the entry starts at 17. The columns
// in the tests below come from this sum.
constexpr const char* LEVEL_PROMPT = "Livello [1-9]:";

// The tests queue the whole key script first and then call the input function, which takes the
// keys until an entry is accepted or the input ends. What it wrote is then read back from the
// screen model against the dots.
class PromptCycle : public ConsoleTest {
 protected:
  // Rows 1-8 full of dots, to show which cells the cycle writes.
  void fresh() override {
    // The base reset comes first, so that the dots are what a test finds on the screen.
    ConsoleTest::fresh();
    fillDots();
  }
  static void fillDots() {
    // Rows from 9 on get no dots, so a check there cannot look for a dot after the text. The
    // cursor is left wherever the last row ended, which is why the tests call locate() before they
    // prompt.
    for (int row = 1; row <= 8; ++row) {
      locate(row, 1);
      printText(std::string(80, '.'));
    }
  }
  void type(const std::vector<std::string>& parts) {
    // Keys are appended, so several calls build one script.
    for (const std::string& key : keyScript(parts)) device->keys.push_back(key);
  }
  static std::string dots(int count) { return std::string(static_cast<std::size_t>(count), '.'); }
};

TEST_F(PromptCycle, AcceptedEntryAtRowOneColumnForty) {
  locate(1, 40);
  type({"5", ENTER});
  EXPECT_EQ(inputNumber(LEVEL_PROMPT), 5.0f);
  // Columns 39 to 57: the dot at each end shows that nothing was written beside the prompt and the
  // entry.
  EXPECT_EQ(rowText(1, 39, 19), ".Livello [1-9]:? 5.");
  EXPECT_EQ(rowText(1, 56, 1), "5") << "the entry starts at column 56";
  EXPECT_EQ(rowText(2), dots(80));
  EXPECT_EQ(screen().row(), 2);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_FALSE(screen().cursorVisible());
}

TEST_F(PromptCycle, RefusalWithoutAFailureText) {
  locate(1, 40);
  // The comma makes the first entry invalid as a number; the 7 then ends the cycle.
  type({"1,5", ENTER, "7", ENTER});
  EXPECT_EQ(inputNumber(LEVEL_PROMPT), 7.0f);
  EXPECT_EQ(rowText(1, 40, 20), "Livello [1-9]:? 1,5.");
  EXPECT_EQ(rowText(2), dots(80)) << "the row after the entry is left as it was";
  EXPECT_EQ(rowText(3, 1, 21), "Ricominciare da capo.");
  EXPECT_EQ(rowText(4, 1, 18), "Livello [1-9]:? 7.") << "asked again at column 1";
  EXPECT_EQ(rowText(5), dots(80));
  EXPECT_EQ(screen().row(), 5);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(PromptCycle, RefusalAfterAFailureText) {
  locate(1, 40);
  // Each refusal with a failure text takes four rows: entry, untouched row, failure text, refusal.
  // The three entries therefore stand on rows 1, 5 and 9, and the cursor ends on row 10.
  type({"40000", ENTER, "-&H10", ENTER, "3", ENTER});
  EXPECT_EQ(inputInteger(LEVEL_PROMPT), 3);
  EXPECT_EQ(rowText(2), dots(80));
  EXPECT_EQ(rowText(3, 1, 9), "Overflow.");
  EXPECT_EQ(rowText(4, 1, 21), "Ricominciare da capo.");
  EXPECT_EQ(rowText(5, 1, 22), "Livello [1-9]:? -&H10.");
  EXPECT_EQ(rowText(6), dots(80));
  EXPECT_EQ(rowText(7, 1, 32), "Mancata corrispondenza dei tipi.");
  EXPECT_EQ(rowText(8, 1, 21), "Ricominciare da capo.");
  EXPECT_EQ(rowText(9, 1, 17), "Livello [1-9]:? 3");
  EXPECT_EQ(screen().row(), 10);
}

TEST_F(PromptCycle, TheTextsAreInTheCurrentColour) {
  setColour(15);
  locate(1, 40);
  type({"x", ENTER, "1", ENTER});
  inputNumber(LEVEL_PROMPT);
  EXPECT_EQ(screen().cell(1, 40).attribute, 15);
  EXPECT_EQ(screen().cell(1, 56).attribute, 15);
  EXPECT_EQ(screen().cell(3, 1).attribute, 15);
  EXPECT_EQ(screen().cell(4, 1).attribute, 15);
}

TEST_F(PromptCycle, ThePromptWrapsCharacterByCharacter) {
  locate(2, 70);
  type({"&h03", ENTER});
  EXPECT_EQ(inputInteger("Croce [si'= &h03 no= altro]"), 3);
  // Columns 70 to 80 hold the first 11 of the prompt's 27 characters; the other 16 open row 3,
  // followed by "? " and the entry.
  EXPECT_EQ(rowText(2, 69, 12), ".Croce [si'=") << "no move to a new row as a whole";
  EXPECT_EQ(rowText(3, 1, 23), " &h03 no= altro]? &h03.");
  EXPECT_EQ(screen().row(), 4);
}

TEST_F(PromptCycle, TheLineEndFollowsFromTheEntryCursorsRow) {
  // 30 characters from column 56 reach row 2; Home brings the cursor back to
  // row 1, and the line end goes from there.
  const std::string longEntry = std::string(29, '0') + ",";
  locate(1, 40);
  // 25 of the 30 characters fill columns 56 to 80 and five go on to row 2. The comma at the end
  // gets the entry refused, so the refusal's row shows where the line end went.
  type({longEntry, HOME, ENTER, "1", ENTER});
  EXPECT_EQ(inputNumber(LEVEL_PROMPT), 1.0f);
  EXPECT_EQ(rowText(2, 1, 6), "0000,.");
  EXPECT_EQ(rowText(3, 1, 21), "Ricominciare da capo.");
  EXPECT_EQ(rowText(4, 1, 17), "Livello [1-9]:? 1");

  // With the cursor at the end, on row 2, row 3 is the one left untouched.
  fillDots();
  locate(1, 40);
  type({longEntry, ENTER, "1", ENTER});
  EXPECT_EQ(inputNumber(LEVEL_PROMPT), 1.0f);
  EXPECT_EQ(rowText(3), dots(80));
  EXPECT_EQ(rowText(4, 1, 21), "Ricominciare da capo.");
  EXPECT_EQ(rowText(5, 1, 17), "Livello [1-9]:? 1");
}

TEST_F(PromptCycle, AnEntryEndingInColumn80EndsItsLineOnce) {
  // 25 characters from column 56 reach column 80; however they were typed,
  // the line end goes to row 2 and the refusal leaves that row alone.
  using keys::BACKSPACE;
  const std::string entry = std::string(24, '0') + ",";
  // Typed straight; one character too many, which wraps to row 2 and is deleted; a longer entry
  // wiped with Esc and typed anew.
  const std::vector<std::string> ways[] = {
      {entry},
      {entry + "x", BACKSPACE},
      {std::string(30, '1'), ESC, entry},
  };
  for (const auto& keys : ways) {
    // The three ways have 1, 2 and 3 parts, so the size tells which one failed.
    SCOPED_TRACE(keys.size());
    fresh();
    locate(1, 40);
    type(keys);
    type({ENTER, "1", ENTER});
    EXPECT_EQ(inputNumber(LEVEL_PROMPT), 1.0f);
    EXPECT_EQ(rowText(1, 56, 25), entry);
    EXPECT_EQ(rowText(3, 1, 21), "Ricominciare da capo.");
    EXPECT_EQ(rowText(4, 1, 18), "Livello [1-9]:? 1.");
    EXPECT_EQ(screen().row(), 5);
  }
}

TEST_F(PromptCycle, ValuesThroughTheEditor) {
  struct Case {
    std::vector<std::string> keys;
    bool integer;
    // Integer results are compared as float too; the expected values are all exact in a float.
    float value;
  };
  // The same text can give different values by function: "2.5" is 2 as an integer and 2.5 as a
  // number. &HFFFF is -1 in both, while &H10000, one digit longer, is 65536.
  const std::vector<Case> cases = {
      {{ENTER}, false, 0},
      {{"   ", ENTER}, true, 0},
      {{"5", RIGHT, "3", ENTER}, true, 53},
      {{"12", LEFT, LEFT, ENTER}, false, 12},  // the whole entry, wherever the cursor is
      {{"12", ESC, "4", ENTER}, true, 4},       // Esc empties the entry, the prompt stays
      {{"&HFFFF", ENTER}, true, -1},
      {{"&HFFFF", ENTER}, false, -1},
      {{"&H10000", ENTER}, false, 65536},
      {{"1E-50", ENTER}, false, 0},
      {{"2.5", ENTER}, true, 2},
      {{"2.5", ENTER}, false, 2.5f},
      {{"7%  ", ENTER}, true, 7},
      {{"5E", ENTER}, true, 5},
  };
  for (const Case& c : cases) {
    // The index is the distance from the first element, so c must stay a reference into the
    // vector; a copy would break it.
    SCOPED_TRACE("case " + std::to_string(&c - cases.data()));
    clearScreen();
    // Keys left over from a failed case must not reach the next one.
    device->keys.clear();
    type(c.keys);
    const float got = c.integer ? static_cast<float>(inputInteger(LEVEL_PROMPT)) : inputNumber(LEVEL_PROMPT);
    EXPECT_EQ(got, c.value);
    // A refusal without a failure text would stand on row 3.
    EXPECT_EQ(rowText(3, 1, 12), std::string(12, ' ')) << "accepted at once";
  }
}

TEST_F(PromptCycle, AHungUpKeyboardInsideAPromptIsTheEndOfItsInputNotSuccess) {
  // Nothing was saved, so the program must not end as if all went well.
  device->whenEmpty = console::InputState::HangUp;
  device->outputConsole = false;
  locate(1, 40);
  type({"12"});
  EXPECT_EQ(exitStatusOf([] { inputInteger("Croce [si'= &h03 no= altro]"); }), 1);
  // rfind from position 0 tests only the beginning of the output; the address after it is left
  // open here and checked in the next test.
  EXPECT_EQ(device->standardOutput.rfind("\nInput oltre la fine del file nel modulo GRAVLIN  all'indirizzo ", 0), 0u)
      << device->standardOutput;
}

TEST_F(PromptCycle, EndOfRedirectedInputIsTheErrorStopAtTheCallersSite) {
  device->inputConsole = false;
  device->outputConsole = false;
  locate(1, 40);
  type({"12"});
  console::CallSite caller = console::CallSite::current();
  // The site is taken right beside the prompt call, because the message must name that place; keep
  // the two statements on one line.
  const std::optional<int> status = exitStatusOf([&] { caller = console::CallSite::current(); inputNumber(LEVEL_PROMPT); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(device->standardOutput, "\nInput oltre la fine del file nel modulo GRAVLIN  all'indirizzo " +
                                        console::callSite(caller) + "\n");
  EXPECT_EQ(rowText(1, 40, 18), "Livello [1-9]:? 12");
}

TEST_F(PromptCycle, EndOfInputAfterALineFeedOnly) {
  device->inputConsole = false;
  locate(1, 40);
  // The line feed does not complete the entry as ENTER does, so the prompt still waits when the
  // input runs out.
  type({"3", "\n"});
  EXPECT_EQ(exitStatusOf([] { inputInteger(LEVEL_PROMPT); }), 1);
  EXPECT_EQ(rowText(2, 1, 29), "Input oltre la fine del file ") << "reported below the entry";
}

TEST_F(PromptCycle, BreakInsideAPrompt) {
  locate(1, 40);
  type({"12", "\x03"});
  // A break ends the program with status 0, unlike the end of input, which gives 1.
  EXPECT_EQ(exitStatusOf([] { inputNumber(LEVEL_PROMPT); }), 0);
  // The notice follows the entry directly, on the same row and with no line end before it.
  EXPECT_EQ(rowText(1, 56, 17), "12*Interruzione*.");
  EXPECT_EQ(device->discards, 2);
}

}  // namespace
