#include "console/core/console.h"
#include "console/datafile/datafile.h"
#include "console/prompt/prompt.h"
#include "console/text/fixed_texts.h"
#include "grid/display.h"
#include "grid/grid.h"
#include "levels/record_words.h"
#include "levels/levels.h"

void loadLevel() {
  locate(1, 40);
  level = inputNumber(console::LOAD_LEVEL_PROMPT);
  recordPosition = recordOffsetOf(level);

  openData(DATA_FILE_NAME);
  // Held until the status lines are shown, so no save changes it meanwhile.
  lockForReading(firstHeldPosition(flagWordPosition(recordPosition)),
                 lastHeldPosition(loadWordPosition(recordPosition, PACKED_WORDS - 1)));
  crossFlag = getWord(filePosition(flagWordPosition(recordPosition)));
  crossFlag = static_cast<std::int16_t>(crossFlag & 0xFF);  // the high byte is the bitmap's first
  // Every cell reads its word anew, so each word is read sixteen times.
  for (int y = 0; y <= GRID_HEIGHT - 1; ++y) {
    for (int x = 0; x <= GRID_WIDTH - 1; ++x) {
      const int n = cellNumber(x, y);
      const std::int16_t word = getWord(filePosition(loadWordPosition(recordPosition, bitmapWordOf(n))));
      cells(x, y) = (cellBit(n) & word) != 0 ? 1 : 0;
    }
  }
  beep();
  redrawScreen();

  locate(1, 40);
  printText(console::LEVEL_STATUS);
  printNumber(level);
  locate(2, 40);
  printText(console::CROSS_FLAG_STATUS);
  printLine(hexText(crossFlag));
  // Open until the status lines are shown.
  closeData();
}
