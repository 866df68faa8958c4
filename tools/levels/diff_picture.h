#pragma once
// diff's picture (--png): each level that differs drawn before and after,
// side by side, the cells cleared and set marked; written as render writes
// its picture, to a file replaced only by a whole picture, or to standard
// output for "-".
#include <span>
#include <string>

#include "tools/levels/diff_levels.h"

namespace levels_tool {

// Draws the pairs that differ, before and after. A picture larger than the
// largest written, or one named as a data file compared, is refused before
// it is begun; failures are told of the command.
void writeDiffPicture(const std::string& command, std::span<const LevelPair> pairs, const DiffSide& before,
                      const DiffSide& after, const std::string& out, int scale);

}  // namespace levels_tool
