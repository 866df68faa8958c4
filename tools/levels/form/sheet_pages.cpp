/*
 * Works out how many columns, pages and label characters sheets take, and names the pages, with
 * plain calculations that keep no state between calls.
 */
#include "tools/levels/form/sheet_pages.h"

#include <algorithm>

#include "tools/levels/form/record_state.h"

namespace levels_tool {

namespace {

// The widest label: a flag of three characters and PARTIAL, the longer state.
constexpr std::uint8_t WIDEST_FLAG = 0xFF;
// One byte of the record in the file is more than none and less than all 89, so the state is the
// partial one.
constexpr int SOME_BYTES = 1;

}  // namespace

std::optional<int> autoColumns(std::size_t tiles, const SheetOptions& options, std::size_t labelCharacters) {
  std::optional<int> best;
  std::int64_t bestSide = 0;
  for (int columns = LOWEST_COLUMNS; columns <= HIGHEST_COLUMNS; ++columns) {
    SheetOptions laid = options;
    laid.columns = columns;
    const SheetSize size = sheetSize(tiles, laid, labelCharacters);
    const std::int64_t side = std::max(size.width, size.height);
    // The strict comparison keeps the earlier and so smaller column count when two sides tie.
    if (!best || side < bestSide) {
      best = columns;
      bestSide = side;
    }
    if (static_cast<std::size_t>(columns) >= tiles) break;  // more make no difference
  }
  if (bestSide > VIEWER_SIDE) return std::nullopt;
  return best;
}

std::size_t widestPossibleLabel(std::span<const int> levels) {
  std::size_t widest = 0;
  for (int level : levels) {
    LevelRecord record;
    record.flag = WIDEST_FLAG;
    widest = std::max(widest, tileLabel(FileLevel{level, record, SOME_BYTES}).size());
  }
  return widest;
}

std::vector<SheetPage> splitIntoPages(std::size_t tiles, std::size_t pages) {
  std::vector<SheetPage> split;
  std::size_t first = 0;
  for (std::size_t page = 0; page < pages; ++page) {
    // The remainder goes one tile each to the first pages: 10 tiles on 4 pages give counts 3, 3,
    // 2, 2, starting at 0, 3, 6 and 8.
    const std::size_t count = tiles / pages + (page < tiles % pages ? 1 : 0);
    split.push_back({first, count});
    first += count;
  }
  return split;
}

std::string pageName(std::string_view out, std::size_t page, std::size_t pages) {
  // `out` must have at least 4 characters, or this subtraction wraps round.
  const std::string_view extension = out.substr(out.size() - 4);
  std::string number = std::to_string(page);
  // Page 3 of 12 gets 2 - 1 = 1 zero, "03". A page number with more digits than `pages` would wrap
  // the count.
  number.insert(0, std::to_string(pages).size() - number.size(), '0');
  return std::string(out.substr(0, out.size() - 4)) + "-" + number + std::string(extension);
}

}  // namespace levels_tool
