#pragma once
// Two texts of a level compared line by line in unified-diff form. A level's
// rows keep their places, so line i of one text is set against line i of
// the other: a changed row shows as that row taken out and put in, never as
// rows moved. Hunks carry three lines of context either side, and hunks
// closer than that merge, as `diff -u` writes them.
#include <string>
#include <string_view>

namespace levels_tool {

// The hunks ("@@ -1,5 +1,5 @@" and their lines) that turn `before` into
// `after`, each line ended by a line feed; empty when the texts are the
// same. An empty text is no lines at all (a level that is not there).
std::string unifiedHunks(std::string_view before, std::string_view after);

}  // namespace levels_tool
