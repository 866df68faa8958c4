#pragma once
// The picture of a change of levels: each level that differs drawn twice
// side by side, as it was and as it is, a pair a row, as a sheet of two
// columns draws its tiles and labels. The cells the change cleared are
// marked in the tile before, those it set in the tile after, each in a
// shade of its own (MarkCleared, MarkSet); the rest of each tile is as the
// level is. Above the pairs stands a legend line, "BEFORE # CLEARED" over
// the tiles before and "AFTER # SET" over those after, each '#' a swatch of
// its mark; without any change the legend stands alone.
#include <span>
#include <vector>

#include "tools/levels/form/level_sheet.h"
#include "tools/levels/form/record_state.h"

namespace levels_tool {

struct LevelChange {
  FileLevel before;  // bytesInFile 0 where that side does not hold it
  FileLevel after;
};

class ChangePicture : public ShadedPicture {
 public:
  ChangePicture(std::span<const LevelChange> changes, int scale);
  ChangePicture(const ChangePicture&) = delete;  // the sheet points into it
  ChangePicture& operator=(const ChangePicture&) = delete;

  SheetSize size() const override { return size_; }
  std::vector<Shade> shades() const override;
  void row(std::int64_t y, std::span<Shade> out) const override;
  bool repeatsAbove(std::int64_t y) const override;

 private:
  std::vector<FileLevel> tiles_;  // before and after, level by level
  std::vector<MarkedCells> marks_;
  SheetOptions options_;
  LevelSheet sheet_;
  int legendBand_ = 0;
  std::int64_t slotWidth_ = 0;
  SheetSize size_;
};

}  // namespace levels_tool
