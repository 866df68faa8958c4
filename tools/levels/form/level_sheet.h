#pragma once
// The picture of one level or a sheet of several: each cell a square of
// `scale` pixels, the levels in rows of `columns` in the order given,
// `scale` pixels of gap between them. A set cell is green, an empty one
// black, the gaps (and the places of a last row that has no level) dark
// grey. Cells whose byte lies past the end of the data file (all of an
// absent level, the end of a partial one) are hatched in red on black.
//
// On a sheet of two or more levels each tile has a label band under it: the
// level, its flag where it is not 0, and ABSENT or PARTIAL, in white on dark
// grey. A border is a one-cell light grey frame around each tile; a grid
// draws one-pixel dark grey lines between the cells, one more pixel each way.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/record_state.h"

namespace levels_tool {

inline constexpr int DEFAULT_COLUMNS = 3;
inline constexpr int LOWEST_COLUMNS = 1;
inline constexpr int HIGHEST_COLUMNS = 100;
inline constexpr int LOWEST_SCALE = 1;
inline constexpr int HIGHEST_SCALE = 64;
inline constexpr int DEFAULT_SCALE = 8;
// Cell lines need room inside the cells.
inline constexpr int LOWEST_GRID_SCALE = 4;
// The largest picture written, each way: what libpng and the viewers built
// on it read without being told otherwise.
inline constexpr std::int64_t LARGEST_SHEET_SIDE = 1000000;

struct SheetOptions {
  int scale = DEFAULT_SCALE;
  int columns = DEFAULT_COLUMNS;
  bool labels = true;  // on sheets of two or more levels
  bool border = false;
  bool grid = false;
  // A label band holds at least this many characters: the columns widen
  // for them at the smallest scales as for the widest label.
  std::size_t labelRoom = 0;
};

struct SheetSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

// c tiles wide and r high, scale pixels apart, with c = min(levels, columns)
// and r = ceil(levels / columns); a tile 32 * scale by 22 * scale, plus a
// pixel each way with the grid, 2 * scale each way with the border, and the
// label band under it. Where the widest label (of `labelCharacters`) is
// wider than a tile, at the smallest scales, every column is as wide as
// that label, so that no label is cut or runs into the next tile; the
// height never depends on the labels.
SheetSize sheetSize(std::size_t levels, const SheetOptions& options, std::size_t labelCharacters = 0);

// MarkSet and MarkCleared: cells a change set or cleared, as a picture of
// the change marks them.
enum class Shade : std::uint8_t { Empty = 0, Set = 1, Gap = 2, Frame = 3, Label = 4, Hatch = 5, MarkSet = 6, MarkCleared = 7 };

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// By Shade: black as the editor's background, the editor's green (console
// colour 2), dark grey (8), light grey (7), white (15), red (4), yellow
// (14), light magenta (13).
inline constexpr Rgb SHADE_COLOURS[] = {{0, 0, 0},     {0, 170, 0},     {85, 85, 85},   {170, 170, 170},
                                        {255, 255, 255}, {170, 0, 0}, {255, 255, 85}, {255, 85, 255}};

// The label of a tile: "12", "12 &h3", "40 ABSENT", "41 &h3 PARTIAL".
std::string tileLabel(const FileLevel& tile);

// Label bands: a font pixel is `labelUnit` pixels, the larger of 1 and a
// quarter of the scale; a band is the font's height and a font pixel each
// way.
int labelUnit(int scale);
int labelBandHeight(int scale);
// Row y of a label band, `unit` pixels a font pixel: the text in Label on
// Gap from a font pixel in, each '#' a swatch in the shade `swatch`.
void labelBandRow(std::string_view text, std::int64_t y, int unit, std::span<Shade> out, Shade swatch = Shade::Label);

// A picture as shades, row by row, as the PNG writer takes it.
class ShadedPicture {
 public:
  virtual ~ShadedPicture() = default;
  virtual SheetSize size() const = 0;
  // The shades it can show, in the order of their values.
  virtual std::vector<Shade> shades() const = 0;
  // Pixel row y, one shade per pixel; row holds the picture's width.
  virtual void row(std::int64_t y, std::span<Shade> out) const = 0;
  // Whether row y is row y - 1 again, as the layout alone tells, so that
  // it need not be drawn; false where the layout cannot tell.
  virtual bool repeatsAbove(std::int64_t /*y*/) const { return false; }
};

// The set cells of a tile drawn in a shade of their own instead of Set.
struct MarkedCells {
  std::array<std::uint8_t, BITMAP_BYTES> bitmap{};  // as a record's
  Shade shade = Shade::Set;
};

// The pixels of a sheet, row by row.
class LevelSheet : public ShadedPicture {
 public:
  // `marks`, where given, one for each tile.
  LevelSheet(std::span<const FileLevel> tiles, const SheetOptions& options, std::span<const MarkedCells> marks = {});

  SheetSize size() const override { return size_; }
  // Empty and set cells always, the gap between tiles or cells, the frame,
  // the label, the hatch and the marks where the sheet has them.
  std::vector<Shade> shades() const override;
  void row(std::int64_t y, std::span<Shade> out) const override;
  // Most rows: a cell row is `scale` pixel rows alike, a font pixel of a
  // label `labelUnit`, the gaps and frames all alike; but no cell row of a
  // row of tiles that has a hatched cell.
  bool repeatsAbove(std::int64_t y) const override;
  // The tiles whose every row, label band and all, lies above pixel row y.
  std::size_t tilesAbove(std::int64_t y) const;

 private:
  // Row y of a tile, or of its label band, into the tile's or the label's
  // width of the sheet's row.
  void tileRow(std::size_t slot, std::int64_t y, std::span<Shade> out) const;
  // Which band of the sheet pixel row y lies in: rows of one band are drawn
  // alike, except in the cell rows of a row of tiles that has a hatched one.
  struct Band {
    std::int64_t tileRow = 0;
    int part = 0;
    bool cells = false;  // a row of cells
    friend bool operator==(const Band&, const Band&) = default;
  };
  Band bandOf(std::int64_t y) const;

  std::span<const FileLevel> tiles_;
  std::span<const MarkedCells> marks_;
  SheetOptions options_;
  std::vector<std::string> labels_;
  std::vector<bool> hatchedRows_;  // by row of tiles: one holds a hatched cell
  SheetSize size_;
  int frame_ = 0;
  int labelUnit_ = 1;  // pixels a font pixel of a label
  int labelBand_ = 0;  // the height of a tile's label band, 0 without labels
  std::int64_t tileWidth_ = 0;
  std::int64_t tileHeight_ = 0;
  std::int64_t slotWidth_ = 0;
};

}  // namespace levels_tool
