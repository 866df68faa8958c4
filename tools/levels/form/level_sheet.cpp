/*
 * Lays levels out as tiles on a sheet and paints it one pixel row at a time, so the whole picture
 * is never held here. The tile sizes come from one calculation that both the sheet's size and the
 * constructor use, and the constructor stores the results for the drawing methods. A pixel row is
 * split by the tile pitch into a row of tiles and an offset, and each slot's share is painted as
 * tile or as label band. A second path sorts pixel rows into bands, so that a caller can tell a
 * repeated row without drawing it. Drawing changes no member, so rows can be asked for in any
 * order.
 */
#include "tools/levels/form/level_sheet.h"

#include <algorithm>

#include "tools/levels/form/label_font.h"
#include "tools/levels/form/level_text.h"

namespace levels_tool {

namespace {

// Between the band's edges and the text, in font pixels.
constexpr int LABEL_PADDING = 1;
// Hatch lines run diagonally, one pixel in this many.
constexpr int HATCH_PERIOD = 4;

struct TileGeometry {
  int frame = 0;
  int labelUnit = 1;
  int labelBand = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t slotWidth = 0;  // the tile or its label, whichever is wider
};

// At scale 8 with grid and border a tile of 32 by 22 cells is 32 * 8 + 1 + 2 * 8 = 273 pixels wide
// and 193 high. A single level gets no label band even when labels are on, and then the label's
// length does not widen the slot either.
TileGeometry tileGeometry(std::size_t levels, const SheetOptions& options, std::size_t labelCharacters) {
  TileGeometry tile;
  tile.frame = options.border ? options.scale : 0;
  tile.labelUnit = labelUnit(options.scale);
  const bool labelled = options.labels && levels > 1;
  if (labelled) tile.labelBand = labelBandHeight(options.scale);
  const int line = options.grid ? 1 : 0;
  tile.width = std::int64_t{RECORD_COLUMNS} * options.scale + line + 2 * tile.frame;
  tile.height = std::int64_t{RECORD_ROWS} * options.scale + line + 2 * tile.frame;
  tile.slotWidth = tile.width;
  if (labelled && labelCharacters > 0) {
    // The last character needs no spacing after it: three characters take two advances and one
    // glyph width. With no characters this would come out negative, hence the condition above.
    const auto text = static_cast<std::int64_t>(labelCharacters) * LABEL_ADVANCE - (LABEL_ADVANCE - LABEL_GLYPH_WIDTH);
    tile.slotWidth = std::max(tile.slotWidth, (text + 2 * LABEL_PADDING) * tile.labelUnit);
  }
  return tile;
}

}  // namespace

// No levels give a size of 0 by 0. `options.columns` must be at least 1, as it divides here.
SheetSize sheetSize(std::size_t levels, const SheetOptions& options, std::size_t labelCharacters) {
  if (levels == 0) return {};
  const TileGeometry tile = tileGeometry(levels, options, labelCharacters);
  const auto columns = static_cast<std::int64_t>(std::min<std::size_t>(levels, static_cast<std::size_t>(options.columns)));
  // Rounded up, so that a part-filled last row counts: 7 levels in 3 columns give 9 / 3 = 3 rows.
  const auto rows = static_cast<std::int64_t>((levels + options.columns - 1) / options.columns);
  // Each tile is counted with a gap after it, and the one after the last is taken off, since the
  // sheet has no outer margin.
  return {columns * (tile.slotWidth + options.scale) - options.scale,
          rows * (tile.height + tile.labelBand + options.scale) - options.scale};
}

std::string tileLabel(const FileLevel& tile) {
  std::string label = std::to_string(tile.level);
  if (tile.record.flag != 0) label += " " + flagText(tile.record.flag);
  if (tile.state() == RecordState::Absent) label += " ABSENT";
  if (tile.state() == RecordState::Partial) label += " PARTIAL";
  return label;
}

// Tiles and marks are viewed, not copied, so the caller's arrays must outlive the sheet. Labels,
// sizes and hatched rows are worked out once here, so a tile changed afterwards would no longer
// match them.
LevelSheet::LevelSheet(std::span<const FileLevel> tiles, const SheetOptions& options,
                       std::span<const MarkedCells> marks)
    : tiles_(tiles), marks_(marks), options_(options) {
  std::size_t widest = options.labelRoom;
  if (options.labels && tiles.size() > 1) {
    labels_.reserve(tiles.size());
    for (const FileLevel& each : tiles) {
      labels_.push_back(tileLabel(each));
      widest = std::max(widest, labels_.back().size());
    }
  }
  const TileGeometry tile = tileGeometry(tiles.size(), options, widest);
  size_ = sheetSize(tiles.size(), options, widest);
  frame_ = tile.frame;
  labelUnit_ = tile.labelUnit;
  labelBand_ = tile.labelBand;
  tileWidth_ = tile.width;
  tileHeight_ = tile.height;
  slotWidth_ = tile.slotWidth;
  const auto columns = static_cast<std::size_t>(options.columns);
  // One entry for each row of tiles, rounded up as in sheetSize, so that slot / columns stays in
  // range for the last tile.
  hatchedRows_.assign((tiles.size() + columns - 1) / columns, false);
  for (std::size_t slot = 0; slot < tiles.size(); ++slot) {
    if (tiles[slot].state() != RecordState::Present) hatchedRows_[slot / columns] = true;
  }
}

// The pushes follow the order of the enum's values, which the base class promises. Gap is left out
// only for a lone tile without a grid, where no pixel shows it.
std::vector<Shade> LevelSheet::shades() const {
  std::vector<Shade> shades = {Shade::Empty, Shade::Set};
  const bool gaps = tiles_.size() > 1 || options_.grid || slotWidth_ > tileWidth_;
  if (gaps) shades.push_back(Shade::Gap);
  if (frame_ > 0) shades.push_back(Shade::Frame);
  if (labelBand_ > 0) shades.push_back(Shade::Label);
  const bool hatched = std::any_of(tiles_.begin(), tiles_.end(),
                                   [](const FileLevel& tile) { return tile.state() != RecordState::Present; });
  if (hatched) shades.push_back(Shade::Hatch);
  for (const Shade mark : {Shade::MarkSet, Shade::MarkCleared}) {
    if (std::any_of(marks_.begin(), marks_.end(), [mark](const MarkedCells& cells) { return cells.shade == mark; })) {
      shades.push_back(mark);
    }
  }
  return shades;
}

// `y` counts from the tile's top edge, and `out` is exactly the tile's width, frame included.
void LevelSheet::tileRow(std::size_t slot, std::int64_t y, std::span<Shade> out) const {
  const FileLevel& tile = tiles_[slot];
  if (y < frame_ || y >= tileHeight_ - frame_) {
    std::fill(out.begin(), out.end(), Shade::Frame);
    return;
  }
  std::fill(out.begin(), out.begin() + frame_, Shade::Frame);
  std::fill(out.end() - frame_, out.end(), Shade::Frame);
  const std::span<Shade> inside = out.subspan(static_cast<std::size_t>(frame_), out.size() - 2 * static_cast<std::size_t>(frame_));
  const std::int64_t py = y - frame_;
  const int scale = options_.scale;
  // Besides drawing the line, this return keeps the closing line out of the cell code: at scale 8
  // it lies at py = 176, which would give cell row 22, one past the last.
  if (options_.grid && py % scale == 0) {
    std::fill(inside.begin(), inside.end(), Shade::Gap);
    return;
  }
  const auto cellY = static_cast<int>(py / scale);
  const MarkedCells* marked = slot < marks_.size() ? &marks_[slot] : nullptr;
  for (int cellX = 0; cellX < RECORD_COLUMNS; ++cellX) {
    const std::size_t left = static_cast<std::size_t>(cellX) * static_cast<std::size_t>(scale);
    const auto cell = inside.subspan(left, static_cast<std::size_t>(scale));
    if (tile.holdsCell(cellX, cellY)) {
      Shade shade = tile.record.cell(cellX, cellY) ? Shade::Set : Shade::Empty;
      const int n = cellNumber(cellX, cellY);
      // Only a set cell takes the mark's shade; a mark on an empty cell is not drawn.
      if (shade == Shade::Set && marked != nullptr && (marked->bitmap[bitmapByteOf(n)] & bitmapBitOf(n)) != 0) {
        shade = marked->shade;
      }
      std::fill(cell.begin(), cell.end(), shade);
    } else {
      for (std::size_t i = 0; i < cell.size(); ++i) {
        const std::int64_t px = static_cast<std::int64_t>(left + i);
        // The pixel position is counted over the whole tile, not within the cell, so the diagonals
        // run on unbroken from one hatched cell to the next.
        cell[i] = (px + py) % HATCH_PERIOD == 0 ? Shade::Hatch : Shade::Empty;
      }
    }
  }
  // The grid's lines: one before each cell and one closing the last.
  if (options_.grid) {
    // Drawn after the cells, whose fill would cover the lines. At scale 8 the inside is 257 pixels
    // wide, so x reaches 256 for the closing line.
    for (std::size_t x = 0; x < inside.size(); x += static_cast<std::size_t>(scale)) inside[x] = Shade::Gap;
  }
}

// Whole-number division: scale 8 gives 2, and scales 1 to 7 all give 1.
int labelUnit(int scale) { return std::max(1, scale / 4); }

int labelBandHeight(int scale) { return (LABEL_GLYPH_HEIGHT + 2 * LABEL_PADDING) * labelUnit(scale); }

void labelBandRow(std::string_view text, std::int64_t y, int unit, std::span<Shade> out, Shade swatch) {
  std::fill(out.begin(), out.end(), Shade::Gap);
  const auto fontY = static_cast<int>(y / unit) - LABEL_PADDING;
  if (fontY < 0 || fontY >= LABEL_GLYPH_HEIGHT) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const LabelGlyph* glyph = labelGlyph(text[i]);
    // A character without a glyph still takes up its advance, since the position comes from the
    // index `i`.
    if (glyph == nullptr) continue;
    const Shade ink = text[i] == '#' ? swatch : Shade::Label;
    for (int column = 0; column < LABEL_GLYPH_WIDTH; ++column) {
      // The highest of the glyph row's LABEL_GLYPH_WIDTH bits is the leftmost column.
      if (((*glyph)[static_cast<std::size_t>(fontY)] >> (LABEL_GLYPH_WIDTH - 1 - column) & 1) == 0) continue;
      const auto fontX = static_cast<std::size_t>(LABEL_PADDING + static_cast<int>(i) * LABEL_ADVANCE + column);
      const std::size_t left = fontX * static_cast<std::size_t>(unit);
      // Clipped to the band, so that a text too long for it is cut instead of written past the
      // end.
      const std::size_t right = std::min(out.size(), left + static_cast<std::size_t>(unit));
      if (left < right) std::fill(out.begin() + static_cast<std::ptrdiff_t>(left), out.begin() + static_cast<std::ptrdiff_t>(right), ink);
    }
  }
}

std::size_t LevelSheet::tilesAbove(std::int64_t y) const {
  const std::int64_t pitchY = tileHeight_ + labelBand_ + options_.scale;
  // The scale is added because the gap under a row of tiles need not be passed. With a pitch of
  // 200 and scale 8 the tiles end at row 191, and y = 192 already gives 200 / 200 = 1.
  const auto rows = static_cast<std::size_t>((y + options_.scale) / pitchY);
  return std::min(tiles_.size(), rows * static_cast<std::size_t>(options_.columns));
}

LevelSheet::Band LevelSheet::bandOf(std::int64_t y) const {
  const int scale = options_.scale;
  const std::int64_t pitchY = tileHeight_ + labelBand_ + scale;
  const std::int64_t inTileY = y % pitchY;
  // In the order the rows come: the frame above the cells, the cells with
  // the grid's lines between them, the frame under them, the label's font
  // pixels, the gap.
  Band band{y / pitchY, 0};
  const std::int64_t py = inTileY - frame_;
  if (inTileY < frame_) return band;
  if (inTileY < tileHeight_ - frame_) {
    // A cell row's line, then the cell row itself.
    const bool line = options_.grid && py % scale == 0;
    band.part = 1 + 2 * static_cast<int>(py / scale) + (line ? 0 : 1);
    band.cells = !line;
  } else if (inTileY < tileHeight_) {
    band.part = 2 * RECORD_ROWS + 3;
  } else if (inTileY < tileHeight_ + labelBand_) {
    band.part = 2 * RECORD_ROWS + 4 + static_cast<int>((inTileY - tileHeight_) / labelUnit_);
  } else {
    band.part = -1;
  }
  return band;
}

bool LevelSheet::repeatsAbove(std::int64_t y) const {
  if (y <= 0) return false;
  // The row of tiles is part of the comparison, so equal parts of two different rows of tiles do
  // not count as a repeat. `y` must lie on the sheet, as it leads to an index into hatchedRows_.
  const Band band = bandOf(y);
  // A hatch line runs diagonally: no two of its rows are alike.
  return band == bandOf(y - 1) && !(band.cells && hatchedRows_[static_cast<std::size_t>(band.tileRow)]);
}

void LevelSheet::row(std::int64_t y, std::span<Shade> out) const {
  // Everything not painted below stays gap: the space between tiles, the empty places of the last
  // row and the strip beside a tile narrower than its slot.
  std::fill(out.begin(), out.end(), Shade::Gap);
  const int scale = options_.scale;
  const std::int64_t pitchX = slotWidth_ + scale;
  const std::int64_t pitchY = tileHeight_ + labelBand_ + scale;
  const std::int64_t sheetRow = y / pitchY;
  const std::int64_t inTileY = y % pitchY;
  if (inTileY >= tileHeight_ + labelBand_) return;
  for (std::int64_t column = 0; column < options_.columns; ++column) {
    const auto slot = static_cast<std::size_t>(sheetRow * options_.columns + column);
    if (slot >= tiles_.size()) break;
    const auto left = static_cast<std::size_t>(column * pitchX);
    // Beside a tile that its label makes wider lies the gap.
    if (inTileY < tileHeight_) {
      tileRow(slot, inTileY, out.subspan(left, static_cast<std::size_t>(tileWidth_)));
    } else {
      // Reached only when the band has a height, which is the same condition under which the
      // constructor filled `labels_`.
      labelBandRow(labels_[slot], inTileY - tileHeight_, labelUnit_, out.subspan(left, static_cast<std::size_t>(slotWidth_)));
    }
  }
}

}  // namespace levels_tool
