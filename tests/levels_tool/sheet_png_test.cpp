// The PNG of a sheet of levels, decoded again with libpng: its size and the
// colour of every pixel, against a picture painted cell by cell here.
#include "tools/levels/sheet_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "tools/levels/form/level_sheet.h"

namespace {

using levels_tool::Rgb;
using levels_tool::writeSheetPng;

constexpr Rgb GREEN{0, 170, 0};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GREY{85, 85, 85};

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<Rgb> pixels;
  Rgb at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

// A different picture for every level, so that a level in the wrong place shows.
std::vector<LevelRecord> levelsWithPatterns(int count) {
  std::vector<LevelRecord> levels(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    LevelRecord& record = levels[static_cast<std::size_t>(k)];
    for (int y = 0; y < RECORD_ROWS; ++y) {
      for (int x = 0; x < RECORD_COLUMNS; ++x) record.setCell(x, y, (x * 7 + y * 3 + k) % (k + 2) == 0);
    }
    record.setCell(31, 21, true);  // the last cell of every level, next to the gaps
    record.setCell(0, 0, k % 2 == 0);
  }
  return levels;
}

// The sheet as it should be: all grey, each level's cells painted into
// their slot, three slots a row, a gap of `scale` pixels after each.
Picture expectedSheet(const std::vector<LevelRecord>& levels, int scale, png_uint_32 width, png_uint_32 height) {
  Picture picture{width, height, std::vector<Rgb>(std::size_t{width} * height, GREY)};
  for (std::size_t slot = 0; slot < levels.size(); ++slot) {
    const std::size_t left = slot % 3 * 33 * static_cast<std::size_t>(scale);
    const std::size_t top = slot / 3 * 23 * static_cast<std::size_t>(scale);
    for (int y = 0; y < RECORD_ROWS; ++y) {
      for (int x = 0; x < RECORD_COLUMNS; ++x) {
        const Rgb colour = levels[slot].cell(x, y) ? GREEN : BLACK;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const std::size_t px = left + static_cast<std::size_t>(x * scale + dx);
            const std::size_t py = top + static_cast<std::size_t>(y * scale + dy);
            picture.pixels.at(py * width + px) = colour;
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

TEST(SheetPng, EveryPixelOfEveryCellAndGapInItsColour) {
  const struct {
    int levels, scale;
    png_uint_32 width, height;
  } cases[] = {{1, 1, 32, 22}, {1, 3, 96, 66}, {2, 2, 130, 44}, {3, 1, 98, 22}, {4, 2, 196, 90}, {7, 1, 98, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels at scale " << c.scale);
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    ASSERT_TRUE(file);
    const std::vector<LevelRecord> levels = levelsWithPatterns(c.levels);
    ASSERT_EQ(writeSheetPng(fileno(file.get()), levels, c.scale), "");
    const Picture decoded = decode(file.get());
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    const Picture expected = expectedSheet(levels, c.scale, c.width, c.height);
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

TEST(SheetPng, AFailedWriteComesBackAsTheSystemsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(writeSheetPng(full, levelsWithPatterns(2), 8), "No space left on device");
  ::close(full);
}

}  // namespace
