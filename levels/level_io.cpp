#include "levels/levels.h"

float level = 0.0f;
float recordPosition = 0.0f;
std::int16_t crossFlag = 0;

// Saving and loading come with the data file; until then the keys do nothing.
void saveLevel() {}
void loadLevel() {}
