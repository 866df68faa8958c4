#pragma once
// The console's colour numbers as SGR parameters. The console has blue in
// bit 0 and red in bit 2, ANSI the other way round: 0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey become 30, 34, 32, 36, 31,
// 35, 33, 37; 8 to 15 the bright 90 to 97.
namespace console::sgr {

inline constexpr int ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Foreground of colour 0-15 (bright ones as 90-97).
constexpr int foreground(int colour) { return (colour < 8 ? 30 : 90) + ANSI_COLOUR[colour & 7]; }
// Background of colour 0-7.
constexpr int background(int colour) { return 40 + ANSI_COLOUR[colour & 7]; }

}  // namespace console::sgr
