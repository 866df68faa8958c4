#pragma once
// The level record: where a level lies in the data file, what its 89 bytes
// hold, and which bit holds each grid cell. Pure, so any program that reads
// or writes levels can use it without the console.
//
// Level n's record starts at 0-based offset 92 * n + 7083: the flag byte,
// then the 88-byte bitmap, one bit per cell, row by row, 4 bytes a row; cell
// (x, y) is cell number n = 32 * y + x, in bitmap byte n / 8 under bit
// 0x80 >> (n % 8). The 3 bytes up to the next record are not part of it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The data file, taken relative to the current folder.
inline constexpr const char* DATA_FILE_NAME = "gravlin.bin";

inline constexpr int LEVEL_STRIDE = 92;
inline constexpr int LEVEL_BASE = 7083;
inline constexpr int RECORD_COLUMNS = 32;
inline constexpr int RECORD_ROWS = 22;
inline constexpr std::size_t BITMAP_BYTES = RECORD_COLUMNS * RECORD_ROWS / 8;  // 88
inline constexpr std::size_t RECORD_BYTES = 1 + BITMAP_BYTES;                  // 89

// Positions are single-precision reals, so that every reader and writer of
// a level, fractional and huge level numbers included, reaches the same
// bytes the editor's save and load do: each sum and product is rounded on
// its own, in the order written, and only the caller rounds the result to a
// whole position.

// An offset counts a file's bytes from 0; a position counts them from 1,
// as putWord and getWord take them.

// The offset of a level's record: levelNumber * 92 + 7083.
float recordOffsetOf(float levelNumber);
// The positions of words inside the record at `recordOffset`:
// the flag word, recordOffset + 1;
float flagWordPosition(float recordOffset);
// bitmap word w as the loader addresses it, (2 + recordOffset) + 2 * w;
float loadWordPosition(float recordOffset, int word);
// bitmap word i as the saver addresses it, 2 * i + 2 + recordOffset.
float saveWordPosition(float recordOffset, int word);

// Cell (x, y) of the record's 32 x 22 picture.
int cellNumber(int x, int y);
std::size_t bitmapByteOf(int cell);
std::uint8_t bitmapBitOf(int cell);
// The little-endian 16-bit bitmap word holding the cell's byte.
int bitmapWordOf(int cell);

// The 89 bytes of one level.
struct LevelRecord {
  std::uint8_t flag = 0;
  std::array<std::uint8_t, BITMAP_BYTES> bitmap{};

  bool cell(int x, int y) const;
  void setCell(int x, int y, bool set);
  int setCellCount() const;

  std::array<std::uint8_t, RECORD_BYTES> bytes() const;
  // From the bytes of a record as far as they go: bytes past the end of the
  // file count as 0, as the editor reads them.
  static LevelRecord fromBytes(std::span<const std::uint8_t> bytes);

  friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};
