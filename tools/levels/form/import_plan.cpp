#include "tools/levels/form/import_plan.h"

#include <array>
#include <bit>

#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/write_summary.h"

namespace levels_tool {

namespace {

// The bits set in each byte: a table, since the machine's own count is not
// assumed.
constexpr auto BITS_SET = [] {
  std::array<std::uint8_t, 256> count{};
  for (std::size_t i = 0; i < count.size(); ++i) count[i] = static_cast<std::uint8_t>(std::popcount(i));
  return count;
}();

}  // namespace

int cellsChanged(const LevelRecord& a, const LevelRecord& b) {
  const auto x = a.bytes();
  const auto y = b.bytes();
  int changed = 0;
  // Byte 0 is the flag; the rest are the cells, one bit each.
  for (std::size_t i = 1; i < x.size(); ++i) changed += BITS_SET[x[i] ^ y[i]];
  return changed;
}

std::string planLine(const FileLevel& before, const LevelRecord& after, std::int64_t fileSize) {
  std::string line = "level " + std::to_string(before.level) + ": ";
  if (before.state() != RecordState::Present) {
    const std::int64_t end = recordOffset(before.level) + static_cast<std::int64_t>(RECORD_BYTES);
    return line + "new (the file grows to " + byteSize(std::max(end, fileSize)) + ")";
  }
  const int cells = cellsChanged(before.record, after);
  std::string what;
  if (cells > 0) what = std::to_string(cells) + (cells == 1 ? " cell changes" : " cells change");
  if (before.record.flag != after.flag) {
    what += (what.empty() ? "" : ", ") + std::string("flag ") + flagText(before.record.flag) + " -> " + flagText(after.flag);
  }
  return line + (what.empty() ? "unchanged" : what);
}

}  // namespace levels_tool
