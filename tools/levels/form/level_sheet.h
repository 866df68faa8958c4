#pragma once
// The picture of one level or a sheet of several: each cell a square of
// `scale` pixels, the levels in rows of up to three in the order given,
// `scale` pixels of gap between them. A set cell is green, an empty one
// black, the gaps (and the places of a last row that has no level) grey.
#include <cstdint>
#include <span>

#include "levels/record/record_layout.h"

namespace levels_tool {

inline constexpr int SHEET_COLUMNS = 3;
inline constexpr int LOWEST_SCALE = 1;
inline constexpr int HIGHEST_SCALE = 64;
inline constexpr int DEFAULT_SCALE = 8;

struct SheetSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

// c * 32 * scale + (c - 1) * scale by r * 22 * scale + (r - 1) * scale, with
// c = min(levels, 3) and r = ceil(levels / 3).
SheetSize sheetSize(std::size_t levels, int scale);

enum class Shade : std::uint8_t { Empty = 0, Set = 1, Gap = 2 };

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// By Shade: black as the editor's background, the editor's green
// (console colour 2), dark grey (console colour 8).
inline constexpr Rgb SHADE_COLOURS[] = {{0, 0, 0}, {0, 170, 0}, {85, 85, 85}};

// Pixel row y of the sheet, one shade per pixel; row holds the sheet's width.
void sheetRow(std::span<const LevelRecord> levels, int scale, std::int64_t y, std::span<Shade> row);

}  // namespace levels_tool
