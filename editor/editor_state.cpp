/*
 * Holds the last polled key and empties it on reset.
 */
#include "editor/editor_state.h"

#include "grid/grid.h"

std::string key;

void resetEditorState() {
  resetGridState();
  key.clear();
}
