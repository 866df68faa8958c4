/*
 * Holds the level globals and the reset that returns them to their starting zeros.
 */
#include "levels/levels.h"

float level = 0.0f;
float recordPosition = 0.0f;
std::int16_t crossFlag = 0;

void resetLevelState() {
  level = 0.0f;
  recordPosition = 0.0f;
  crossFlag = 0;
}
