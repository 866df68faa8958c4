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
// How the rows are compressed. Thorough: each row as it is, zlib's default
// level (6) with its largest hash memory, the smallest files in reasonable
// time. Quick: a row that repeats the one above as its difference from it
// (PNG's Up filter), all zeros, the others as they are, and zlib level 3,
// which takes the first good match and does not index the bytes inside a
// long one: about a third of zlib's time, for files 1.2 to 1.6 times as
// large.
enum class PngCompression { Thorough, Quick };

// The same for any picture in shades; `rows`, where given, is told of each
// pixel row before it goes out.
using RowsWritten = std::function<void(std::int64_t y)>;
std::string writePicturePng(int descriptor, const ShadedPicture& picture,
                            PngCompression compression = PngCompression::Thorough, const RowsWritten& rows = {});

}  // namespace levels_tool
