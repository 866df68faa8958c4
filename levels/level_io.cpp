#include "levels/levels.h"

// Saving and loading come with the data file; until then the keys do nothing.
void saveLevel() {}
void loadLevel() {}
