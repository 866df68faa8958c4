/*
 * Finds the listed word nearest to a mistyped one, by filling a table of edit distances for each
 * word and keeping the best that is close enough.
 */
#include "tools/levels/form/nearest_word.h"

#include <algorithm>
#include <vector>

namespace levels_tool {

namespace {

// Edits from a to b, a swap of neighbours counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits from the first i letters of a to the first j of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap counts once: "lable" to "label" costs 1 here, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> nearestWord(std::string_view typed, std::span<const std::string_view> words) {
  std::optional<std::string_view> best;
  std::size_t bestDistance = 3;  // more than two edits is no typo
  for (std::string_view word : words) {
    const std::size_t distance = editDistance(typed, word);
    // The strict comparison keeps the first of equals. A four-letter word allows one edit, since 2
    // * 2 < 4 fails.
    if (distance < bestDistance && 2 * distance < word.size()) {
      best = word;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace levels_tool
