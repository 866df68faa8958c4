#pragma once
// Putting the grid on the screen: one cell, or the whole picture.

void drawCell();
void unhighlightCursor();
void highlightCursor();
void toggleCell();
void redrawScreen();
