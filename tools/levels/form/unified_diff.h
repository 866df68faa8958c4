#pragma once
// Two texts of a level compared line by line in unified-diff form. A level's
// rows keep their places, so line i of one text is set against line i of
// the other: a changed row shows as that row taken out and put in, never as
// rows moved. Hunks carry three lines of context either side, and hunks
// closer than that merge, as `diff -u` writes them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace levels_tool {

// The hunks ("@@ -1,5 +1,5 @@" and their lines) that turn `before` into
// `after`, each line ended by a line feed; empty when the texts are the
// same. An empty text is no lines at all (a level that is not there).
std::string unifiedHunks(std::string_view before, std::string_view after);

// A line and its place: lines of two texts with the same key are set
// against each other, and a line whose key the other text lacks is taken
// out or put in. Keys rise along each text.
struct KeyedLine {
  std::int64_t key = 0;
  std::string_view text;  // with its line feed
};
// Each line of a text with its line feed, keyed by its place from `first`.
std::vector<KeyedLine> keyedLines(std::string_view text, std::int64_t first = 0);

// Where the lines compared stand in longer texts: the lines of each before
// them, and what each hunk's header names after its "@@" ("level 3").
struct HunkPlace {
  std::size_t beforeLines = 0;
  std::size_t afterLines = 0;
  std::string heading;
};
std::string keyedHunks(std::span<const KeyedLine> before, std::span<const KeyedLine> after, const HunkPlace& place = {});

}  // namespace levels_tool
