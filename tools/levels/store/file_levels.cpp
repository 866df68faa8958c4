/*
 * Picks between one read from the lowest to the highest level, sliced into records in memory, and
 * a separate read for each level, by weighing the bytes spanned against the bytes needed.
 */
#include "tools/levels/store/file_levels.h"

#include <algorithm>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"

namespace levels_tool {

namespace {

// Reading the whole span is worth it while it is at most this many times
// the bytes the records need, plus this much.
constexpr std::int64_t SPAN_WASTE_FACTOR = 4;
constexpr std::int64_t SPAN_WASTE_ALLOWANCE = 64 * 1024;

}  // namespace

std::vector<FileLevel> readLevels(const LevelFile& file, std::span<const int> levels, LevelFile::Held held) {
  std::vector<FileLevel> found;
  if (levels.empty()) return found;
  const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
  const std::int64_t from = recordOffset(*lowest);
  // Cut at the file's end, so this can fall below `from` when even the lowest level lies past it;
  // the signed difference is then negative, and nothing is read.
  const std::int64_t to = std::min(recordOffset(*highest) + static_cast<std::int64_t>(RECORD_BYTES), file.size());
  const std::int64_t needed = static_cast<std::int64_t>(levels.size()) * LEVEL_STRIDE;
  // Three levels allow a span of 12 strides plus 64 KiB; a level listed twice counts twice.
  const bool onePass = to - from <= SPAN_WASTE_FACTOR * needed + SPAN_WASTE_ALLOWANCE;
  const std::vector<std::uint8_t> span =
      onePass && to > from ? file.readBytes(from, static_cast<std::size_t>(to - from), held) : std::vector<std::uint8_t>{};

  found.reserve(levels.size());
  for (int level : levels) {
    FileLevel each{level, {}, recordBytesInFile(level, file.size())};
    if (onePass) {
      const auto start = static_cast<std::size_t>(recordOffset(level) - from);
      const std::size_t length = start < span.size() ? std::min(RECORD_BYTES, span.size() - start) : 0;
      // A record past the bytes read gets an empty slice, one cut by the end a short slice;
      // `start` is clamped because subspan must not begin beyond its span.
      each.record = LevelRecord::fromBytes(std::span(span).subspan(std::min(start, span.size()), length));
    } else {
      each.record = file.read(level, held);
    }
    found.push_back(each);
  }
  return found;
}

}  // namespace levels_tool
