#pragma once
// What an import would do to one level, as `import --check` tells it:
// "level 3: 12 cells change, flag &h0 -> &h3", "level 4: unchanged",
// "level 9: new (the file grows to 8 KiB)".
#include <cstdint>
#include <string>

#include "levels/record/record_layout.h"
#include "tools/levels/form/record_state.h"

namespace levels_tool {

// `before` as the data file holds it, `after` the record the text gives,
// `fileSize` the data file's length now.
std::string planLine(const FileLevel& before, const LevelRecord& after, std::int64_t fileSize);

}  // namespace levels_tool
