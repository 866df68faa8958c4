#pragma once
// git's conflict markers in a text: a merge's document holds them until
// each conflict is resolved, and a text that still holds one is refused.
#include <optional>

#include "tools/levels/form/level_text.h"
#include "tools/levels/form/text_lines.h"

namespace levels_tool {

// A line of git's conflict markers (seven of '<', '|', '=' or '>' alone or
// followed by a blank and a label), told as the fault: a marker left
// behind breaks whatever it stands in, and is what to mend.
std::optional<TextFault> conflictMarkerFault(const TextLine& line);

}  // namespace levels_tool
