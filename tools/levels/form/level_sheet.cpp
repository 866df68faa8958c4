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

TileGeometry tileGeometry(std::size_t levels, const SheetOptions& options, std::size_t labelCharacters) {
  TileGeometry tile;
  tile.frame = options.border ? options.scale : 0;
  tile.labelUnit = std::max(1, options.scale / 4);
  const bool labelled = options.labels && levels > 1;
  if (labelled) tile.labelBand = (LABEL_GLYPH_HEIGHT + 2 * LABEL_PADDING) * tile.labelUnit;
  const int line = options.grid ? 1 : 0;
  tile.width = std::int64_t{RECORD_COLUMNS} * options.scale + line + 2 * tile.frame;
  tile.height = std::int64_t{RECORD_ROWS} * options.scale + line + 2 * tile.frame;
  tile.slotWidth = tile.width;
  if (labelled && labelCharacters > 0) {
    const auto text = static_cast<std::int64_t>(labelCharacters) * LABEL_ADVANCE - (LABEL_ADVANCE - LABEL_GLYPH_WIDTH);
    tile.slotWidth = std::max(tile.slotWidth, (text + 2 * LABEL_PADDING) * tile.labelUnit);
  }
  return tile;
}

}  // namespace

SheetSize sheetSize(std::size_t levels, const SheetOptions& options, std::size_t labelCharacters) {
  if (levels == 0) return {};
  const TileGeometry tile = tileGeometry(levels, options, labelCharacters);
  const auto columns = static_cast<std::int64_t>(std::min<std::size_t>(levels, static_cast<std::size_t>(options.columns)));
  const auto rows = static_cast<std::int64_t>((levels + options.columns - 1) / options.columns);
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

LevelSheet::LevelSheet(std::span<const FileLevel> tiles, const SheetOptions& options)
    : tiles_(tiles), options_(options) {
  std::size_t widest = 0;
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
}

Shade LevelSheet::tilePixel(const FileLevel& tile, const std::string& label, std::int64_t x, std::int64_t y) const {
  if (y >= tileHeight_) {
    const auto fontX = static_cast<int>(x / labelUnit_) - LABEL_PADDING;
    const auto fontY = static_cast<int>((y - tileHeight_) / labelUnit_) - LABEL_PADDING;
    return labelPixel(label, fontX, fontY) ? Shade::Label : Shade::Gap;
  }
  if (x < frame_ || y < frame_ || x >= tileWidth_ - frame_ || y >= tileHeight_ - frame_) return Shade::Frame;
  const std::int64_t px = x - frame_;
  const std::int64_t py = y - frame_;
  const int scale = options_.scale;
  if (options_.grid && (px % scale == 0 || py % scale == 0)) return Shade::Gap;
  const auto cellX = static_cast<int>(px / scale);
  const auto cellY = static_cast<int>(py / scale);
  if (!tile.holdsCell(cellX, cellY)) {
    return (px + py) % HATCH_PERIOD == 0 ? Shade::Hatch : Shade::Empty;
  }
  return tile.record.cell(cellX, cellY) ? Shade::Set : Shade::Empty;
}

void LevelSheet::row(std::int64_t y, std::span<Shade> out) const {
  const int scale = options_.scale;
  const std::int64_t pitchX = slotWidth_ + scale;
  const std::int64_t pitchY = tileHeight_ + labelBand_ + scale;
  const std::int64_t sheetRow = y / pitchY;
  const std::int64_t inTileY = y % pitchY;
  static const std::string NO_LABEL;
  for (std::size_t x = 0; x < out.size(); ++x) {
    const auto px = static_cast<std::int64_t>(x);
    const std::int64_t inTileX = px % pitchX;
    const auto slot = static_cast<std::size_t>(sheetRow * options_.columns + px / pitchX);
    // Beside a tile that its label makes wider, and past the label's end,
    // lies the gap.
    if (inTileY >= tileHeight_ + labelBand_ || inTileX >= slotWidth_ || slot >= tiles_.size() ||
        (inTileY < tileHeight_ && inTileX >= tileWidth_)) {
      out[x] = Shade::Gap;
      continue;
    }
    out[x] = tilePixel(tiles_[slot], labels_.empty() ? NO_LABEL : labels_[slot], inTileX, inTileY);
  }
}

}  // namespace levels_tool
