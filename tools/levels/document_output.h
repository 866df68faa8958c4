#pragma once
// Levels written out as one document, as export and textconv write them.
#include <span>
#include <string>

#include "tools/levels/form/record_state.h"

namespace levels_tool {

// The levels as a document's blocks into `out`, which goes to standard
// output whenever it is full; the rest stays in `out`.
void addDocument(std::span<const FileLevel> levels, std::string& out);

}  // namespace levels_tool
