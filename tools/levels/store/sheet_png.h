#pragma once
// The sheet of levels as a PNG file: indexed colour, a palette entry for
// each shade the sheet has at the fewest bits a pixel that hold them (1, 2
// or 4), encoded row by row so that no whole picture is held in memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "tools/levels/form/level_sheet.h"

namespace levels_tool {

// Told how many tiles are drawn whole, as their rows go out.
using TilesDrawn = std::function<void(std::size_t tiles)>;

// Writes the PNG to an open descriptor. Gives what went wrong (the
// system's reason for a failed write, or the encoder's complaint), empty
// when the whole picture was written.
std::string writeSheetPng(int descriptor, std::span<const FileLevel> tiles, const SheetOptions& options,
                          const TilesDrawn& drawn = {});
// The same for any picture in shades; `rows`, where given, is told of each
// pixel row before it goes out.
using RowsWritten = std::function<void(std::int64_t y)>;
std::string writePicturePng(int descriptor, const ShadedPicture& picture, const RowsWritten& rows = {});

}  // namespace levels_tool
