#include "tools/levels/form/changed_cells.h"

#include <array>
#include <bit>
#include <cstdint>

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

}  // namespace levels_tool
