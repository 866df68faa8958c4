#pragma once
// Every global of the program back to its state before start-up: the
// console (screen, device, stop hooks), the data file, the grid and the
// level numbers.
void resetAllState();
