/*
 * Walks three equally long spans in step, copying untouched bytes and settling each stretch of
 * changed ones as a whole, and separately picks one length out of three. Conflicts are appended to
 * the caller's list, which is not cleared here, so several areas can share it.
 */
#include "tools/levels/form/byte_merge.h"

#include <algorithm>

namespace levels_tool {

void mergeByteArea(std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                   std::span<const std::uint8_t> theirs, std::span<std::uint8_t> merged, std::int64_t offset,
                   std::vector<ByteConflict>& conflicts) {
  const std::size_t size = base.size();
  std::size_t i = 0;
  while (i < size) {
    if (ours[i] == base[i] && theirs[i] == base[i]) {
      merged[i] = base[i];
      ++i;
      continue;
    }
    const std::size_t start = i;
    bool oursChanged = false;
    bool theirsChanged = false;
    for (; i < size && (ours[i] != base[i] || theirs[i] != base[i]); ++i) {
      oursChanged = oursChanged || ours[i] != base[i];
      theirsChanged = theirsChanged || theirs[i] != base[i];
    }
    const auto run = [start, i](std::span<const std::uint8_t> side) { return side.subspan(start, i - start); };
    const bool same = std::ranges::equal(run(ours), run(theirs));
    const std::span<const std::uint8_t> taken = oursChanged ? ours : theirs;
    std::ranges::copy(run(taken), merged.begin() + static_cast<std::ptrdiff_t>(start));
    // With base 00 00, ours 01 00 and theirs 00 02 the changes touch: one conflict of length 2,
    // and theirs's 02 is not merged in.
    if (oursChanged && theirsChanged && !same) {
      conflicts.push_back({offset + static_cast<std::int64_t>(start), static_cast<std::int64_t>(i - start)});
    }
  }
}

LengthMerge mergeLengths(std::int64_t base, std::int64_t ours, std::int64_t theirs) {
  if (ours == theirs || theirs == base) return {ours, false};
  if (ours == base) return {theirs, false};
  // From 100, lengths 120 and 110 give 120; ours 90 and theirs 110 fall through to a conflict that
  // keeps 90.
  if (ours > base && theirs > base) return {std::max(ours, theirs), false};
  return {ours, true};
}

}  // namespace levels_tool
