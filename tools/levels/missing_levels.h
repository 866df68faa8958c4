#pragma once
// The rule every command that reads source levels keeps: a level the file
// does not hold whole is refused unless it may be read as empty.
#include <span>
#include <string>

#include "tools/levels/form/record_state.h"

namespace levels_tool {

// Source levels the file does not hold whole, unless they may be read as
// empty: a Failure told of the command that names every one of them, as
// ranges.
void refuseMissing(const std::string& command, std::span<const FileLevel> levels, bool allowAbsent);

}  // namespace levels_tool
