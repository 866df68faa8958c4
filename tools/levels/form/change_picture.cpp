/*
 * Turns each change into two neighbouring tiles, before then after, with a mask of marked cells
 * for each, and lays them out as a two-column sheet under a legend band. row() and repeatsAbove()
 * split y at the same place: legend and gap above it, the sheet below. The sheet is built from the
 * tiles, marks and options held beside it, so these members must stay declared before it.
 */
#include "tools/levels/form/change_picture.h"

#include <algorithm>
#include <string_view>

namespace levels_tool {

namespace {

constexpr std::string_view BEFORE_LEGEND = "BEFORE # CLEARED";
constexpr std::string_view AFTER_LEGEND = "AFTER # SET";

std::vector<FileLevel> tilesOf(std::span<const LevelChange> changes) {
  std::vector<FileLevel> tiles;
  tiles.reserve(2 * changes.size());
  for (const LevelChange& change : changes) {
    tiles.push_back(change.before);
    tiles.push_back(change.after);
  }
  return tiles;
}

// The cells set in `in` and not in `other`.
MarkedCells onlyIn(const LevelRecord& in, const LevelRecord& other, Shade shade) {
  MarkedCells marks{{}, shade};
  // With 0110 before and 0011 after, the cleared mask is 0100 and the set mask 0001; 0xFF drops
  // the high bits that ~ sets after widening to int.
  for (std::size_t i = 0; i < marks.bitmap.size(); ++i) marks.bitmap[i] = in.bitmap[i] & ~other.bitmap[i] & 0xFF;
  return marks;
}

std::vector<MarkedCells> marksOf(std::span<const LevelChange> changes) {
  std::vector<MarkedCells> marks;
  marks.reserve(2 * changes.size());
  for (const LevelChange& change : changes) {
    marks.push_back(onlyIn(change.before.record, change.after.record, Shade::MarkCleared));
    marks.push_back(onlyIn(change.after.record, change.before.record, Shade::MarkSet));
  }
  return marks;
}

SheetOptions pairsOf(int scale) {
  SheetOptions options;
  options.scale = scale;
  options.columns = 2;
  // Room for the longer legend, 16 characters against 11, so that both fit over their tiles.
  options.labelRoom = std::max(BEFORE_LEGEND.size(), AFTER_LEGEND.size());
  return options;
}

}  // namespace

ChangePicture::ChangePicture(std::span<const LevelChange> changes, int scale)
    : tiles_(tilesOf(changes)), marks_(marksOf(changes)), options_(pairsOf(scale)), sheet_(tiles_, options_, marks_) {
  legendBand_ = labelBandHeight(scale);
  // As wide as a pair, with its labels, also without any.
  const std::int64_t width = tiles_.empty() ? sheetSize(2, options_, options_.labelRoom).width : sheet_.size().width;
  // What one gap of scale pixels leaves, halved: width 202 at scale 2 gives 100, so row() starts
  // the legends at 0 and 102.
  slotWidth_ = (width - scale) / 2;
  size_ = {width, legendBand_ + (tiles_.empty() ? 0 : scale + sheet_.size().height)};
}

std::vector<Shade> ChangePicture::shades() const {
  std::vector<Shade> shades = sheet_.shades();
  // The legend needs these even when there is no tile; one the sheet already lists is not added
  // twice.
  for (const Shade legend : {Shade::Gap, Shade::Label, Shade::MarkSet, Shade::MarkCleared}) {
    if (std::find(shades.begin(), shades.end(), legend) == shades.end()) shades.push_back(legend);
  }
  std::sort(shades.begin(), shades.end());
  return shades;
}

void ChangePicture::row(std::int64_t y, std::span<Shade> out) const {
  if (y >= legendBand_ + options_.scale) {
    sheet_.row(y - legendBand_ - options_.scale, out);
    return;
  }
  std::fill(out.begin(), out.end(), Shade::Gap);
  if (y >= legendBand_) return;
  const int unit = labelUnit(options_.scale);
  const auto slot = static_cast<std::size_t>(slotWidth_);
  labelBandRow(BEFORE_LEGEND, y, unit, out.subspan(0, slot), Shade::MarkCleared);
  labelBandRow(AFTER_LEGEND, y, unit, out.subspan(out.size() - slot, slot), Shade::MarkSet);
}

bool ChangePicture::repeatsAbove(std::int64_t y) const {
  const std::int64_t pairs = legendBand_ + options_.scale;
  if (y >= pairs) return sheet_.repeatsAbove(y - pairs);
  // The legend's font pixels, then the gap under it.
  const int unit = labelUnit(options_.scale);
  // Row 0 has nothing above it. With a unit of 3, rows 4 and 5 repeat row 3; the gap's first row,
  // at legendBand_, counts as new and the rest of the gap repeats it.
  return y > 0 && (y < legendBand_ ? y / unit == (y - 1) / unit : y > legendBand_);
}

}  // namespace levels_tool
