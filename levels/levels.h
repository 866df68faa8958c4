#pragma once
// Saving the grid as a level record of the data file, and loading it back.
#include <cstdint>

#include "levels/record/record_layout.h"

// The last level number, record position and flag, kept between operations.
extern float level;
extern float recordPosition;
extern std::int16_t crossFlag;

void saveLevel();
void loadLevel();
// Back to the values before the first save or load (for tests).
void resetLevelState();
