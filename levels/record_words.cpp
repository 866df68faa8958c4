#include "levels/record_words.h"

#include "console/core/program_end.h"
#include "console/text/fixed_texts.h"
#include "console/text/number_format.h"
#include "grid/grid.h"

std::int32_t filePosition(float position, console::CallSite where) {
  const auto whole = console::roundToInt32(position);
  if (!whole) errorStop(console::OVERFLOW_TEXT, where);
  return *whole;
}

std::int16_t cellBit(int cell) { return cellMask[static_cast<std::size_t>(cell % 16)]; }
