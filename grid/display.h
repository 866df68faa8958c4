#pragma once
// Putting the grid on the screen: one cell, or the whole picture.

inline constexpr const char* HELP_LINE = "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci";

void drawCell();
void unhighlightCursor();
void highlightCursor();
void toggleCell();
void redrawScreen();
