#pragma once
// The bytes of a data file that belong to no level (the first 91, the 3
// after each record, those past the last record) merged three ways by
// runs, and the merged file's length. Bytes past a file's end read as 0, as
// every reader of the file takes them.
#include <cstdint>
#include <span>
#include <vector>

namespace levels_tool {

// Bytes both sides changed differently, from `offset` on; the merged file
// holds ours's.
struct ByteConflict {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// One area, the same length on all three sides, at file offset `offset`:
// each run of neighbouring bytes that either side changed is taken from
// the side that changed it, once when both made it the same, and is a
// conflict (ours's bytes) when both changed it and differ anywhere in it,
// as diff3 takes a run of lines. Runs that touch are one run, so that no
// value of several bytes comes out half one side's and half the other's.
void mergeByteArea(std::span<const std::uint8_t> base, std::span<const std::uint8_t> ours,
                   std::span<const std::uint8_t> theirs, std::span<std::uint8_t> merged, std::int64_t offset,
                   std::vector<ByteConflict>& conflicts);

// The merged length: one side's change of length is taken; both made longer
// gives the longer, each keeping what it added; anything else (one longer
// and one shorter, both shorter by different amounts) is a conflict, and
// ours's length stays. A length that would cut off a byte the merge keeps
// is a conflict too: the caller tells that.
struct LengthMerge {
  std::int64_t length = 0;
  bool conflict = false;
};

LengthMerge mergeLengths(std::int64_t base, std::int64_t ours, std::int64_t theirs);

}  // namespace levels_tool
