#include "tools/levels/store/file_outside_bytes.h"

#include <algorithm>

namespace levels_tool {

namespace {

// Read at a time: records with the 3 bytes after each, or lines past them.
constexpr std::int64_t STRIDES_A_PIECE = 8192;
constexpr std::int64_t PIECE_BYTES = std::int64_t{LEVEL_STRIDE} * STRIDES_A_PIECE;

}  // namespace

OutsideBytes readOutsideBytes(const LevelFile& file) {
  OutsideBytes outside;
  outside.set(0, file.readBytes(0, static_cast<std::size_t>(HEAD_BYTES)));
  // The records' region, a piece a whole number of strides long, so that
  // every gap lies in one piece.
  const std::int64_t recordsEnd = std::min(file.size(), TAIL_START);
  for (std::int64_t from = HEAD_BYTES; from < recordsEnd; from += PIECE_BYTES) {
    const std::vector<std::uint8_t> piece = file.readBytes(from, static_cast<std::size_t>(std::min(PIECE_BYTES, recordsEnd - from)));
    for (std::size_t gap = RECORD_BYTES; gap < piece.size(); gap += LEVEL_STRIDE) {
      outside.set(from + static_cast<std::int64_t>(gap),
                  std::span(piece).subspan(gap, std::min(GAP_BYTES, piece.size() - gap)));
    }
  }
  // Past the last record, only the lines that are not all zero are kept.
  for (std::int64_t from = TAIL_START; from < file.size(); from += PIECE_BYTES) {
    const std::vector<std::uint8_t> piece = file.readBytes(from, static_cast<std::size_t>(std::min(PIECE_BYTES, file.size() - from)));
    for (std::size_t line = 0; line < piece.size(); line += BYTES_A_LINE) {
      const auto bytes = std::span(piece).subspan(line, std::min(BYTES_A_LINE, piece.size() - line));
      if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; })) {
        outside.set(from + static_cast<std::int64_t>(line), bytes);
      }
    }
  }
  return outside;
}

}  // namespace levels_tool
