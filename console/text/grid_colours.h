#pragma once
// The colours the level grid is drawn in, console colour numbers 0-15: the
// editor's screen and gravlin-levels' coloured show use the same.
inline constexpr int CURSOR_COLOUR = 15;  // bright white
inline constexpr int GRID_COLOUR = 2;     // green
inline constexpr int MARK_COLOUR = 4;     // red
inline constexpr int EXIT_COLOUR = 7;     // light grey
