#include "levels/record/record_layout.h"

#include <algorithm>
#include <bit>

// Each sum and product is a float rounded on its own. The build compiles
// this with -ffp-contract=off (CMakeLists.txt), and that is what keeps a
// multiply and an add from being fused into one rounding; writing each step
// as its own statement only keeps the grouping of the sums readable (they
// round differently once positions pass 2^24).

float recordOffsetOf(float levelNumber) {
  const float product = levelNumber * static_cast<float>(LEVEL_STRIDE);
  const float offset = product + static_cast<float>(LEVEL_BASE);
  return offset;
}

float flagWordPosition(float recordOffset) {
  const float position = recordOffset + 1.0f;
  return position;
}

float loadWordPosition(float recordOffset, int word) {
  const float start = 2.0f + recordOffset;
  const float position = start + static_cast<float>(2 * word);
  return position;
}

float saveWordPosition(float recordOffset, int word) {
  const float offset = static_cast<float>(2 * word + 2);
  const float position = offset + recordOffset;
  return position;
}

int cellNumber(int x, int y) { return y * RECORD_COLUMNS + x; }

std::size_t bitmapByteOf(int cell) { return static_cast<std::size_t>(cell / 8); }

std::uint8_t bitmapBitOf(int cell) { return static_cast<std::uint8_t>(0x80u >> (cell % 8)); }

int bitmapWordOf(int cell) { return static_cast<int>(bitmapByteOf(cell) / 2); }

bool LevelRecord::cell(int x, int y) const {
  const int n = cellNumber(x, y);
  return (bitmap[bitmapByteOf(n)] & bitmapBitOf(n)) != 0;
}

void LevelRecord::setCell(int x, int y, bool set) {
  const int n = cellNumber(x, y);
  std::uint8_t& byte = bitmap[bitmapByteOf(n)];
  byte = static_cast<std::uint8_t>(set ? byte | bitmapBitOf(n) : byte & ~bitmapBitOf(n));
}

int LevelRecord::setCellCount() const {
  int count = 0;
  for (std::uint8_t byte : bitmap) count += std::popcount(byte);
  return count;
}

std::array<std::uint8_t, RECORD_BYTES> LevelRecord::bytes() const {
  std::array<std::uint8_t, RECORD_BYTES> out{};
  out[0] = flag;
  std::copy(bitmap.begin(), bitmap.end(), out.begin() + 1);
  return out;
}

LevelRecord LevelRecord::fromBytes(std::span<const std::uint8_t> bytes) {
  LevelRecord record;
  if (!bytes.empty()) record.flag = bytes[0];
  const std::size_t bitmapBytes = std::min(bytes.size() > 0 ? bytes.size() - 1 : 0, BITMAP_BYTES);
  std::copy_n(bytes.begin() + (bytes.empty() ? 0 : 1), bitmapBytes, record.bitmap.begin());
  return record;
}
