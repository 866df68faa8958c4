#pragma once
// The level record as the editor reaches it: 16-bit words at whole 1-based
// file positions, and each cell's bit through the editor's mask table.
#include <cstdint>

#include "console/core/call_site.h"
#include "levels/record/record_layout.h"

// A real position as the data file takes it: rounded to the nearest whole
// number, ties to the even one; "Overflow" when it does not fit 32 bits.
std::int32_t filePosition(float position, console::CallSite where = console::CallSite::current());

// The first and the last word position of a record, for holding all of it
// at once: rounded as filePosition does, but never an error stop. Beyond
// the 32-bit range the first is 0, which holds nothing (the word's own
// conversion ends the operation), and the last is the greatest position a
// real converts to.
std::int32_t firstHeldPosition(float position);
std::int32_t lastHeldPosition(float position);

// Cell number n's bit inside its bitmap word bitmapWordOf(n): the mask
// table's entry for n mod 16.
std::int16_t cellBit(int cell);
