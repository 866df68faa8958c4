#pragma once
// Where a level record lies in the data file and where each grid cell's bit
// lies in it. Positions are single-precision reals until they are handed to
// the data file, as the records have always been addressed.
#include <cstdint>

#include "console/call_site.h"

inline constexpr int LEVEL_STRIDE = 92;
inline constexpr int LEVEL_BASE = 7083;

// 0-based byte offset of a level's record: levelNumber * 92 + 7083.
float recordPositionOf(float levelNumber);

// 1-based file positions inside a record at the given offset.
// The flag word: record + 1.
float flagPosition(float record);
// Bitmap word w as the loader addresses it: (2 + record) + 2 * w.
float loadWordPosition(float record, int word);
// Bitmap word i as the saver addresses it: 2 * i + 2 + record.
float saveWordPosition(float record, int word);

// A real position as the data file takes it: rounded to the nearest whole
// number, ties to the even one; "Overflow" when it does not fit 32 bits.
std::int32_t filePosition(float position, console::CallSite where = console::CallSite::current());

// Cell (x, y) is cell number y * GRID_WIDTH + x; its bit is cellBit(n) in
// bitmap word cellWord(n).
int cellNumber(int x, int y);
int cellWord(int cell);
std::int16_t cellBit(int cell);
