#include "levels/layout.h"

#include "console/console.h"
#include "console/number_scan.h"
#include "console/numbers.h"
#include "editor/grid.h"

// Every sum and product below is rounded to single precision on its own, in
// the order written: each step is a separate float statement so that the
// multiply and the add are never fused into one rounding, and the sums keep
// their grouping (they round differently once positions pass 2^24).

float recordPositionOf(float levelNumber) {
  const float product = levelNumber * static_cast<float>(LEVEL_STRIDE);
  const float position = product + static_cast<float>(LEVEL_BASE);
  return position;
}

float flagPosition(float record) {
  const float position = record + 1.0f;
  return position;
}

float loadWordPosition(float record, int word) {
  const float start = 2.0f + record;
  const float position = start + static_cast<float>(2 * word);
  return position;
}

float saveWordPosition(float record, int word) {
  const float offset = static_cast<float>(2 * word + 2);
  const float position = offset + record;
  return position;
}

std::int32_t filePosition(float position, console::CallSite where) {
  const auto whole = console::roundToInt32(position);
  if (!whole) errorStop(console::OVERFLOW_TEXT, where);
  return *whole;
}

int cellNumber(int x, int y) { return y * GRID_WIDTH + x; }

int cellWord(int cell) { return cell / 16; }

std::int16_t cellBit(int cell) { return cellMask[static_cast<std::size_t>(cell % 16)]; }
