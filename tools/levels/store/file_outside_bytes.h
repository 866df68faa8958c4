#pragma once
// The bytes of a data file outside its level records, read in pieces of
// whole strides so that what is held does not grow with the file beyond the
// bytes themselves.
#include "tools/levels/form/outside_bytes.h"
#include "tools/levels/store/level_file.h"

namespace levels_tool {

// Bytes at or beyond the end of the file are 0. Each piece is locked for
// its read, as records are.
OutsideBytes readOutsideBytes(const LevelFile& file);

}  // namespace levels_tool
