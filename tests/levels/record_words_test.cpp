// Where a level's record and each cell's bit lie in the data file, as the
// editor reaches them: whole file positions and the mask table.
#include "levels/record_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "error_stop_report.h"
#include "fixtures.h"
#include "grid/grid.h"

namespace {

struct RecordCase {
  float level;
  float record;        // 0-based offset of the flag byte
  std::int32_t flag;   // file position of the flag word
  std::int32_t first;  // file position of bitmap word 0
  std::int32_t last;   // file position of bitmap word 43
};

// Whole levels 0..10, then fractional ones whose positions fall on halves
// and round to the even neighbour, then levels whose flag falls below 1.
constexpr RecordCase RECORD_CASES[] = {
    {0, 7083, 7084, 7085, 7171},       {1, 7175, 7176, 7177, 7263},   {2, 7267, 7268, 7269, 7355},
    {3, 7359, 7360, 7361, 7447},       {4, 7451, 7452, 7453, 7539},   {5, 7543, 7544, 7545, 7631},
    {6, 7635, 7636, 7637, 7723},       {7, 7727, 7728, 7729, 7815},   {8, 7819, 7820, 7821, 7907},
    {9, 7911, 7912, 7913, 7999},       {10, 8003, 8004, 8005, 8091},  {1.5f, 7221, 7222, 7223, 7309},
    {2.5f, 7313, 7314, 7315, 7401},    {0.125f, 7094.5f, 7096, 7096, 7182},
    {0.375f, 7117.5f, 7118, 7120, 7206}, {-76, 91, 92, 93, 179},    {-77, -1, 0, 1, 87},
    {-78, -93, -92, -91, -5},
};

using RecordLayout = ConsoleTest;

TEST_F(RecordLayout, RecordsOfWholeAndFractionalLevels) {
  for (const RecordCase& c : RECORD_CASES) {
    SCOPED_TRACE(c.level);
    const float record = recordOffsetOf(c.level);
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(filePosition(flagWordPosition(record)), c.flag);
    EXPECT_EQ(filePosition(loadWordPosition(record, 0)), c.first);
    EXPECT_EQ(filePosition(saveWordPosition(record, 0)), c.first);
    EXPECT_EQ(filePosition(loadWordPosition(record, 43)), c.last);
    EXPECT_EQ(filePosition(saveWordPosition(record, 43)), c.last);
  }
}

TEST_F(RecordLayout, ConsecutiveLevelsNeverOverlap) {
  // A record's flag and 88 bitmap bytes end before the next level's flag.
  for (int level = 0; level < 10; ++level) {
    const float record = recordOffsetOf(static_cast<float>(level));
    const float next = recordOffsetOf(static_cast<float>(level + 1));
    EXPECT_LT(filePosition(saveWordPosition(record, 43)) + 1, filePosition(flagWordPosition(next)));
  }
}

TEST_F(RecordLayout, FilePositionRoundsHalvesToEven) {
  const struct {
    float position;
    std::int32_t whole;
  } cases[] = {
      {0.5f, 0},     {1.5f, 2},     {2.5f, 2},          {3.5f, 4},
      {-0.5f, 0},    {-1.5f, -2},   {7095.5f, 7096},    {7118.5f, 7118},
      {2147483520.0f, 2147483520},  {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(filePosition(c.position), c.whole);
  }
}

TEST_F(RecordLayout, PositionsBeyondThirtyTwoBitsAreAnOverflow) {
  device->outputConsole = false;
  for (float position : {2147483648.0f, -2147483904.0f, 1e38f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(position);
    EXPECT_ERROR_STOP(*device, "Overflow", filePosition(position));
  }
}

TEST_F(RecordLayout, TheHighestLevelsWordsRoundOntoItsFlagUntilTheyOverflow) {
  // Below 2^31 single precision keeps multiples of 128: the saver's sums for
  // words 0 to 30 stay on the flag's position, word 31's rounds up to 2^31.
  device->outputConsole = false;
  const float record = recordOffsetOf(23342136.0f);
  for (int word = 0; word <= 30; ++word) {
    SCOPED_TRACE(word);
    EXPECT_EQ(filePosition(saveWordPosition(record, word)), 2147483520);
  }
  EXPECT_ERROR_STOP(*device, "Overflow", filePosition(saveWordPosition(record, 31)));
}

TEST_F(RecordLayout, HugeLevelsOverflowAtTheFlagPosition) {
  device->outputConsole = false;
  // The largest level whose flag still fits, then the next single-precision
  // level and levels far beyond, up and down.
  EXPECT_EQ(filePosition(flagWordPosition(recordOffsetOf(23342136.0f))), 2147483520);
  for (float level : {23342138.0f, 1e9f, -1e9f, 3e38f, -3e38f}) {
    SCOPED_TRACE(level);
    EXPECT_ERROR_STOP(*device, "Overflow", filePosition(flagWordPosition(recordOffsetOf(level))));
  }
}

class CellBits : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAllState();
    fillCellMask();
  }
  void TearDown() override { resetAllState(); }

  // The 88 bitmap bytes holding one word, written little-endian as the data
  // file stores it.
  static std::array<std::uint8_t, 88> bitmapWith(int word, std::int16_t value) {
    std::array<std::uint8_t, 88> bitmap{};
    const auto bits = static_cast<std::uint16_t>(value);
    bitmap[static_cast<std::size_t>(2 * word)] = static_cast<std::uint8_t>(bits & 0xFF);
    bitmap[static_cast<std::size_t>(2 * word + 1)] = static_cast<std::uint8_t>(bits >> 8);
    return bitmap;
  }
};

TEST_F(CellBits, NamedCellsLandOnTheirBitmapBit) {
  const struct {
    int x, y, cell, word;
    std::int16_t mask;
    int byte;
    std::uint8_t bit;
  } cases[] = {
      {0, 0, 0, 0, 0x0080, 0, 0x80},           {7, 0, 7, 0, 0x0001, 0, 0x01},
      {8, 0, 8, 0, -32768, 1, 0x80},           {15, 0, 15, 0, 0x0100, 1, 0x01},
      {16, 0, 16, 1, 0x0080, 2, 0x80},         {31, 21, 703, 43, 0x0100, 87, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(cellNumber(c.x, c.y), c.cell);
    EXPECT_EQ(bitmapWordOf(c.cell), c.word);
    EXPECT_EQ(cellBit(c.cell), c.mask);
    const auto bitmap = bitmapWith(bitmapWordOf(c.cell), cellBit(c.cell));
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
      EXPECT_EQ(bitmap[i], i == static_cast<std::size_t>(c.byte) ? c.bit : 0) << "byte " << i;
    }
  }
}

TEST_F(CellBits, EveryCellIsItsOwnBitOfAPlainPicture) {
  // Byte by byte the bitmap is one bit per cell, leftmost cell in the most
  // significant bit, each row four bytes.
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int n = cellNumber(x, y);
      ASSERT_EQ(n, 32 * y + x);
      const auto bitmap = bitmapWith(bitmapWordOf(n), cellBit(n));
      for (std::size_t i = 0; i < bitmap.size(); ++i) {
        const std::uint8_t expected = i == static_cast<std::size_t>(n / 8) ? 0x80 >> (n % 8) : 0;
        ASSERT_EQ(bitmap[i], expected) << "cell " << n << ", byte " << i;
      }
      // The record's byte view says the same.
      ASSERT_EQ(bitmapByteOf(n), static_cast<std::size_t>(n / 8));
      ASSERT_EQ(bitmapBitOf(n), 0x80 >> (n % 8));
    }
  }
}

}  // namespace
