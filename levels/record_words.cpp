/*
 * Turns real positions into whole ones: filePosition ends in an error stop on overflow, while the
 * two held positions fall back to a bound instead.
 */
#include "levels/record_words.h"

#include <cmath>

#include "console/core/program_end.h"
#include "console/text/fixed_texts.h"
#include "console/text/number_format.h"
#include "grid/grid.h"

std::int32_t filePosition(float position, console::CallSite where) {
  const auto whole = console::roundToInt32(position);
  if (!whole) errorStop(console::OVERFLOW_TEXT, where);
  return *whole;
}

std::int32_t firstHeldPosition(float position) { return console::roundToInt32(position).value_or(0); }

std::int32_t lastHeldPosition(float position) {
  if (const auto whole = console::roundToInt32(position)) return *whole;
  // The greatest whole position a single-precision real still converts to.
  static const auto greatest = static_cast<std::int32_t>(std::nextafter(2147483648.0f, 0.0f));
  // The bound is 2147483520, the float just below 2^31; a negative position or a NaN gives 0.
  return position > 0 ? greatest : 0;
}

// Until fillCellMask has run every entry is 0, and so is every bit.
std::int16_t cellBit(int cell) { return cellMask[static_cast<std::size_t>(cell % 16)]; }
