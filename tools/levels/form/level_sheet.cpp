#include "tools/levels/form/level_sheet.h"

#include <algorithm>

namespace levels_tool {

namespace {

// One level's picture and the gap after it, in pixels.
std::int64_t levelPitchX(int scale) { return std::int64_t{RECORD_COLUMNS + 1} * scale; }
std::int64_t levelPitchY(int scale) { return std::int64_t{RECORD_ROWS + 1} * scale; }

}  // namespace

SheetSize sheetSize(std::size_t levels, int scale) {
  if (levels == 0) return {};
  const auto columns = static_cast<std::int64_t>(std::min<std::size_t>(levels, SHEET_COLUMNS));
  const auto rows = static_cast<std::int64_t>((levels + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
  return {columns * levelPitchX(scale) - scale, rows * levelPitchY(scale) - scale};
}

void sheetRow(std::span<const LevelRecord> levels, int scale, std::int64_t y, std::span<Shade> row) {
  const std::int64_t sheetRowIndex = y / levelPitchY(scale);
  const std::int64_t inLevel = y % levelPitchY(scale);
  const bool gapRow = inLevel >= std::int64_t{RECORD_ROWS} * scale;
  const int cellY = static_cast<int>(inLevel / scale);
  for (std::size_t x = 0; x < row.size(); ++x) {
    const auto px = static_cast<std::int64_t>(x);
    const std::int64_t inLevelX = px % levelPitchX(scale);
    const auto slot = static_cast<std::size_t>(sheetRowIndex * SHEET_COLUMNS + px / levelPitchX(scale));
    if (gapRow || inLevelX >= std::int64_t{RECORD_COLUMNS} * scale || slot >= levels.size()) {
      row[x] = Shade::Gap;
      continue;
    }
    row[x] = levels[slot].cell(static_cast<int>(inLevelX / scale), cellY) ? Shade::Set : Shade::Empty;
  }
}

}  // namespace levels_tool
