// The PNG of a sheet of levels, decoded again with libpng: its size and the
// colour of every pixel, however compressed, against a picture painted cell
// by cell here, the labels from the font's glyphs.
#include "tools/levels/store/sheet_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <memory>
#include <vector>

#include "tools/levels/form/label_font.h"
#include "tools/levels/form/level_sheet.h"

namespace {

using levels_tool::FileLevel;
using levels_tool::PngCompression;
using levels_tool::Rgb;
using levels_tool::SheetOptions;
using levels_tool::writePicturePng;
using levels_tool::writeSheetPng;

constexpr Rgb GREEN{0, 170, 0};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GREY{85, 85, 85};
constexpr Rgb LIGHT_GREY{170, 170, 170};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb RED{170, 0, 0};

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<Rgb> pixels;
  Rgb at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

// A different picture for every level, so that a level in the wrong place
// shows; every third one cut short by the end of the file or absent.
std::vector<FileLevel> levelsWithPatterns(int count) {
  std::vector<FileLevel> levels(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    FileLevel& level = levels[static_cast<std::size_t>(k)];
    level.level = k == 0 ? -76 : 99990 + k;
    LevelRecord& record = level.record;
    for (int y = 0; y < RECORD_ROWS; ++y) {
      for (int x = 0; x < RECORD_COLUMNS; ++x) record.setCell(x, y, (x * 7 + y * 3 + k) % (k + 2) == 0);
    }
    record.setCell(31, 21, true);  // the last cell of every level, next to the gaps
    record.setCell(0, 0, k % 2 == 0);
    record.flag = static_cast<std::uint8_t>(k % 2 == 0 ? 0 : 0xA0 + k);
    if (k % 3 == 2) level.bytesInFile = k % 2 == 0 ? 0 : 40;
  }
  return levels;
}

// The sheet as it should be, painted the plain way: all dark grey, each
// tile's frame, cell lines, cells (hatched past the file's end) and label
// into its slot, `columns` slots a row, `scale` pixels apart.
Picture expectedSheet(const std::vector<FileLevel>& levels, const SheetOptions& o, png_uint_32 width,
                      png_uint_32 height) {
  Picture picture{width, height, std::vector<Rgb>(std::size_t{width} * height, GREY)};
  const int s = o.scale;
  const int frame = o.border ? s : 0;
  const int line = o.grid ? 1 : 0;
  const int unit = std::max(1, s / 4);
  const int band = o.labels && levels.size() > 1 ? 9 * unit : 0;
  const int tileW = 32 * s + line + 2 * frame;
  const int tileH = 22 * s + line + 2 * frame;
  // A column is as wide as the widest label where that is wider than a tile.
  int slotW = tileW;
  for (const FileLevel& level : levels) {
    if (band > 0) slotW = std::max(slotW, (static_cast<int>(levels_tool::tileLabel(level).size()) * 6 + 1) * unit);
  }
  const auto paint = [&picture](std::size_t x, std::size_t y, Rgb colour) { picture.pixels.at(y * picture.width + x) = colour; };
  for (std::size_t slot = 0; slot < levels.size(); ++slot) {
    const FileLevel& level = levels[slot];
    const std::size_t left = slot % static_cast<std::size_t>(o.columns) * static_cast<std::size_t>(slotW + s);
    const std::size_t top = slot / static_cast<std::size_t>(o.columns) * static_cast<std::size_t>(tileH + band + s);
    for (int y = 0; y < tileH; ++y) {
      for (int x = 0; x < tileW; ++x) paint(left + x, top + y, frame > 0 ? LIGHT_GREY : BLACK);
    }
    for (int py = 0; py < 22 * s + line; ++py) {
      for (int px = 0; px < 32 * s + line; ++px) {
        Rgb colour = GREY;  // a cell line
        if (!o.grid || (px % s != 0 && py % s != 0)) {
          const int x = px / s, y = py / s;
          const bool inFile = 1 + (32 * y + x) / 8 < level.bytesInFile;
          colour = !inFile ? ((px + py) % 4 == 0 ? RED : BLACK) : level.record.cell(x, y) ? GREEN : BLACK;
        }
        paint(left + frame + px, top + frame + py, colour);
      }
    }
    if (band == 0) continue;
    const std::string label = levels_tool::tileLabel(level);
    for (std::size_t i = 0; i < label.size(); ++i) {
      const levels_tool::LabelGlyph* glyph = levels_tool::labelGlyph(label[i]);
      for (int gy = 0; glyph != nullptr && gy < 7; ++gy) {
        for (int gx = 0; gx < 5; ++gx) {
          if (((*glyph)[gy] >> (4 - gx) & 1) == 0) continue;
          for (int d = 0; d < unit * unit; ++d) {
            const std::size_t x = left + static_cast<std::size_t>((1 + 6 * static_cast<int>(i) + gx) * unit + d % unit);
            paint(x, top + tileH + static_cast<std::size_t>((1 + gy) * unit + d / unit), WHITE);
          }
        }
      }
    }
  }
  return picture;
}

Picture decode(std::FILE* file) {
  std::rewind(file);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_stdio(&image, file), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  Picture picture{image.width, image.height, std::vector<Rgb>(std::size_t{image.width} * image.height)};
  EXPECT_NE(png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr), 0) << image.message;
  return picture;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

TEST(SheetPng, EveryPixelOfEveryCellGapFrameLineAndLabelInItsColour) {
  const auto options = [](int scale, int columns = 3, bool labels = true, bool border = false, bool grid = false) {
    return SheetOptions{scale, columns, labels, border, grid};
  };
  const struct {
    int levels;
    SheetOptions options;
    png_uint_32 width, height;
  } cases[] = {
      {1, options(1), 32, 22},  // one level: no label band
      {1, options(3), 96, 66},
      {3, options(1, 3, false), 98, 22},
      {7, options(1, 3, false), 98, 68},
      {2, options(2), 130, 44 + 9},
      // "99992 ABSENT" is 73 pixels wide, more than a tile at scale 2;
      // "99995 &hA5 PARTIAL" 109, more than one at scale 3.
      {4, options(2), 3 * (73 + 2) - 2, 2 * (44 + 9) + 2},
      {3, options(3), 3 * (96 + 3) - 3, 66 + 9},
      {6, options(3), 3 * (109 + 3) - 3, 2 * (66 + 9) + 3},
      {6, options(1), 3 * (109 + 1) - 1, 2 * (22 + 9) + 1},
      {5, options(8, 2), 520, 3 * (176 + 18) + 16},
      {6, options(4, 4), 4 * 128 + 12, 2 * (88 + 9) + 4},
      {1, options(4, 3, true, true), 136, 96},
      {1, options(4, 3, true, false, true), 129, 89},
      {3, options(5, 1, true, true, true), 171, 3 * (121 + 9) + 10},
      {4, options(16, 3, false, true, true), 3 * 545 + 32, 2 * 385 + 16},
  };
  for (const PngCompression compression : {PngCompression::Thorough, PngCompression::Quick}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.levels << " levels at scale " << c.options.scale << ", " << c.options.columns
                                      << " columns, labels " << c.options.labels << ", border " << c.options.border
                                      << ", grid " << c.options.grid << ", compressed "
                                      << (compression == PngCompression::Quick ? "quick" : "thorough"));
      const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
      ASSERT_TRUE(file);
      const std::vector<FileLevel> levels = levelsWithPatterns(c.levels);
      if (compression == PngCompression::Thorough) {
        ASSERT_EQ(writeSheetPng(fileno(file.get()), levels, c.options), "");
      } else {
        ASSERT_EQ(writePicturePng(fileno(file.get()), levels_tool::LevelSheet(levels, c.options), compression), "");
      }
      const Picture decoded = decode(file.get());
      ASSERT_EQ(decoded.width, c.width);
      ASSERT_EQ(decoded.height, c.height);
      std::size_t widest = 0;
      for (const FileLevel& level : levels) widest = std::max(widest, levels_tool::tileLabel(level).size());
      EXPECT_EQ(levels_tool::sheetSize(levels.size(), c.options, widest),
                (levels_tool::SheetSize{decoded.width, decoded.height}));
      const Picture expected = expectedSheet(levels, c.options, c.width, c.height);
      int wrong = 0;
      for (std::size_t y = 0; y < c.height; ++y) {
        for (std::size_t x = 0; x < c.width; ++x) {
          if (decoded.at(x, y) == expected.at(x, y)) continue;
          if (++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The bytes of a PNG: its header's bit depth and its palette's entries.
struct Header {
  int depth = 0;
  int colours = 0;
};

Header header(std::FILE* file) {
  std::rewind(file);
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  Header found;
  // Chunks after the 8-byte signature: length, type, data, CRC.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                               std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
    if (type == "IHDR") found.depth = bytes.at(at + 8 + 8);
    if (type == "PLTE") found.colours = static_cast<int>(length / 3);
    at += 12 + length;
  }
  return found;
}

TEST(SheetPng, TheFewestBitsAPixelTheSheetsShadesNeed) {
  const struct {
    int levels;
    SheetOptions options;
    int colours, depth;
  } cases[] = {
      {1, SheetOptions{8, 3, true, false, false}, 2, 1},   // one level: set and empty cells
      {2, SheetOptions{8, 3, false, false, false}, 3, 2},  // and the gap
      {2, SheetOptions{8, 3, true, false, false}, 4, 2},   // and the labels
      {1, SheetOptions{8, 3, true, false, true}, 3, 2},    // one level with the grid's lines
      {3, SheetOptions{8, 3, true, false, false}, 5, 4},   // and the hatch of an absent level
      {3, SheetOptions{8, 3, true, true, true}, 6, 4},     // and the frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, labels " << c.options.labels << ", border "
                                    << c.options.border << ", grid " << c.options.grid);
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    ASSERT_TRUE(file);
    ASSERT_EQ(writeSheetPng(fileno(file.get()), levelsWithPatterns(c.levels), c.options), "");
    const Header found = header(file.get());
    EXPECT_EQ(found.colours, c.colours);
    EXPECT_EQ(found.depth, c.depth);
  }
}

// What render's progress line counts.
TEST(SheetPng, TellsTheTilesDrawnAsTheirRowsGoOut) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
  ASSERT_TRUE(file);
  std::vector<std::size_t> told;
  ASSERT_EQ(writeSheetPng(fileno(file.get()), levelsWithPatterns(7), SheetOptions{},
                          [&told](std::size_t tiles) { told.push_back(tiles); }),
            "");
  // Rows of three; the last row is whole only once the picture is.
  EXPECT_EQ(told, (std::vector<std::size_t>{3, 6}));
}

TEST(SheetPng, AFailedWriteComesBackAsTheSystemsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(writeSheetPng(full, levelsWithPatterns(2), SheetOptions{}), "No space left on device");
  ::close(full);
}

}  // namespace
