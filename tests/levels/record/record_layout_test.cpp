// The level record on its own: record offsets in single precision, the 89
// bytes of a record and the picture they hold.
#include "levels/record/record_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

TEST(RecordOffsets, LevelsOneToNineAndTheEditorsRoundingOrder) {
  const float starts[] = {7175, 7267, 7359, 7451, 7543, 7635, 7727, 7819, 7911};
  for (int level = 1; level <= 9; ++level) {
    EXPECT_EQ(recordOffsetOf(static_cast<float>(level)), starts[level - 1]) << level;
  }
  EXPECT_EQ(recordOffsetOf(0.0f), 7083.0f);
  EXPECT_EQ(recordOffsetOf(-76.0f), 91.0f);
  EXPECT_EQ(recordOffsetOf(99999.0f), 9206991.0f) << "exact at the top of the whole levels";
  // 200000.296875 * 92 = 18400027.3125 rounds to 18400028; adding 7083 gives
  // the tie 18407111, which goes to the even 18407112. One rounding of the
  // whole (a fused or wider computation) would give 18407110.
  EXPECT_EQ(recordOffsetOf(200000.296875f), 18407112.0f);
  EXPECT_EQ(recordOffsetOf(1000000.125f), 92007088.0f);
}

TEST(RecordOffsets, LoadAndSavePositionsKeepTheirOwnGrouping) {
  // Above 2^24 the two sums round differently: (2 + r) + 2 loses both twos
  // to ties-to-even, 4 + r does not.
  const float record = 33554432.0f;  // 2^25, positions 4 apart
  EXPECT_EQ(loadWordPosition(record, 1), 33554432.0f);
  EXPECT_EQ(saveWordPosition(record, 1), 33554436.0f);
  EXPECT_EQ(flagWordPosition(record), 33554432.0f);
}

TEST(LevelRecordBytes, CellsLandOnTheirBitsAndComeBack) {
  const struct {
    int x, y;
    std::size_t byte;  // in the 89 record bytes
    std::uint8_t bit;
  } cases[] = {{0, 0, 1, 0x80}, {7, 0, 1, 0x01}, {8, 0, 2, 0x80}, {31, 0, 4, 0x01},
               {0, 1, 5, 0x80}, {9, 1, 6, 0x40}, {31, 21, 88, 0x01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    LevelRecord record;
    record.setCell(c.x, c.y, true);
    const auto bytes = record.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i == c.byte ? c.bit : 0) << "byte " << i;
    EXPECT_TRUE(record.cell(c.x, c.y));
    EXPECT_EQ(record.setCellCount(), 1);
    record.setCell(c.x, c.y, false);
    EXPECT_EQ(record, LevelRecord{});
  }
}

TEST(LevelRecordBytes, FlagFirstAndAShortRecordReadsAsZeros) {
  std::vector<std::uint8_t> bytes(RECORD_BYTES);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  const LevelRecord whole = LevelRecord::fromBytes(bytes);
  EXPECT_EQ(whole.flag, 5);
  const auto back = whole.bytes();
  EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), bytes);

  // A record cut short by the end of the file: the missing bytes are 0.
  const LevelRecord cut = LevelRecord::fromBytes(std::span(bytes).first(10));
  EXPECT_EQ(cut.flag, 5);
  for (std::size_t i = 0; i < BITMAP_BYTES; ++i) EXPECT_EQ(cut.bitmap[i], i < 9 ? bytes[i + 1] : 0) << i;
  EXPECT_EQ(LevelRecord::fromBytes({}), LevelRecord{});
}

}  // namespace
