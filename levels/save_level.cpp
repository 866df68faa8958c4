#include "console/core/console.h"
#include "console/datafile/datafile.h"
#include "console/prompt/prompt.h"
#include "console/text/fixed_texts.h"
#include "grid/display.h"
#include "grid/grid.h"
#include "levels/record_words.h"
#include "levels/levels.h"

void saveLevel() {
  for (int i = 0; i <= PACKED_WORDS; ++i) packBuffer[static_cast<std::size_t>(i)] = 0;
  for (int y = 0; y <= GRID_HEIGHT - 1; ++y) {
    for (int x = 0; x <= GRID_WIDTH - 1; ++x) {
      const int n = cellNumber(x, y);
      if (cells(x, y) == 1) {
        auto& word = packBuffer[static_cast<std::size_t>(bitmapWordOf(n))];
        word = static_cast<std::int16_t>(word | cellBit(n));
      }
    }
  }

  locate(1, 40);
  level = inputNumber(console::SAVE_LEVEL_PROMPT);
  recordPosition = recordOffsetOf(level);
  locate(2, 40);
  crossFlag = inputInteger(console::CROSS_FLAG_PROMPT);

  openData(DATA_FILE_NAME);
  // Held whole for the save, with room for all of it on the disk.
  lockReserveOrKeep(firstHeldPosition(flagWordPosition(recordPosition)),
                    lastHeldPosition(saveWordPosition(recordPosition, PACKED_WORDS - 1)));
  // The flag as a whole word; the first bitmap word then overwrites its high
  // byte, leaving the flag's low byte in front of the bitmap.
  putWord(filePosition(flagWordPosition(recordPosition)), crossFlag);
  for (int i = 0; i <= PACKED_WORDS - 1; ++i) {
    putWord(filePosition(saveWordPosition(recordPosition, i)), packBuffer[static_cast<std::size_t>(i)]);
  }
  closeData();
  beep();
  redrawScreen();
}
