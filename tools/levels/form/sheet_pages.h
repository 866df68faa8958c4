#pragma once
// How render lays levels out on sheets: the columns `--columns auto`
// takes, the levels of each of several pages, and the pages' names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levels/form/level_sheet.h"

namespace levels_tool {

// The longest side common image viewers open (browsers, GIMP, the GNOME
// and KDE viewers cap a picture's side at a GPU texture's): what
// `--columns auto` keeps a sheet within.
inline constexpr std::int64_t VIEWER_SIDE = 16384;

// Of the columns a sheet may have (1 to 100), the one that makes the sheet of
// `tiles` levels closest to square, its longer side the shortest (the fewer
// columns on a tie); nothing where that side is longer than VIEWER_SIDE.
// `labelCharacters` as sheetSize takes it.
std::optional<int> autoColumns(std::size_t tiles, const SheetOptions& options, std::size_t labelCharacters);

// The longest label a sheet of these levels can have, whatever their flags
// and states (tileLabel's widest form).
std::size_t widestPossibleLabel(std::span<const int> levels);

// One sheet: tiles first to first + count - 1 of the levels given.
struct SheetPage {
  std::size_t first = 0;
  std::size_t count = 0;
  friend bool operator==(const SheetPage&, const SheetPage&) = default;
};

// The levels of `pages` sheets, in order, as even as they go: the counts
// differ by one at most, the larger first. `pages` is 1 to `tiles`.
std::vector<SheetPage> splitIntoPages(std::size_t tiles, std::size_t pages);

// Page `page` (from 1) of `pages`, named from -o's name: "levels.png" gives
// "levels-1.png", the number padded to the digits of `pages` so that the
// names sort in page order ("levels-01.png" of 12). `out` ends in ".png" in
// any case, which the name keeps.
std::string pageName(std::string_view out, std::size_t page, std::size_t pages);

}  // namespace levels_tool
