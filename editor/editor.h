#pragma once
// Start-up, the key loop, the cursor moves and the way out.

[[noreturn]] void runEditor();
void moveCursorUp();
void moveCursorDown();
void moveCursorLeft();
void moveCursorRight();
[[noreturn]] void quitEditor();
