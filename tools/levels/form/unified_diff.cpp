/*
 * Writes the differences of two texts as hunks, pairing lines by key instead of searching for the
 * best match. unifiedHunks() keys both texts by line number and passes them to keyedHunks(), which
 * pairs the lines with placesOf(), gathers nearby changes into hunks and writes each one. Lines
 * are views and places point into the keyed lines, so the texts and the spans must stay alive
 * until the result is built.
 */
#include "tools/levels/form/unified_diff.h"

#include <algorithm>

namespace levels_tool {

namespace {

constexpr std::size_t CONTEXT = 3;

// One place of the two texts: a line of each, or of one of them.
struct Place {
  const std::string_view* before = nullptr;
  const std::string_view* after = nullptr;
  bool changed() const { return before == nullptr || after == nullptr || *before != *after; }
};

// Walks both lists as a merge does, taking the lower key, or both lines when the keys are equal.
// Keys 1, 2 against 2, 3 give three places: 1 alone, 2 paired, 3 alone. Keys that do not rise
// would leave equal ones unpaired.
std::vector<Place> placesOf(std::span<const KeyedLine> before, std::span<const KeyedLine> after) {
  std::vector<Place> places;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < before.size() || j < after.size()) {
    const bool takeBefore = j == after.size() || (i < before.size() && before[i].key <= after[j].key);
    const bool takeAfter = i == before.size() || (j < after.size() && after[j].key <= before[i].key);
    places.push_back({takeBefore ? &before[i].text : nullptr, takeAfter ? &after[j].text : nullptr});
    i += takeBefore ? 1 : 0;
    j += takeAfter ? 1 : 0;
  }
  return places;
}

// "3" for one line, "3,5" otherwise; no lines name the line before them.
std::string range(std::size_t linesBefore, std::size_t count) {
  // With 4 lines before, 3 lines give "5,3" and none give "4,0".
  if (count == 1) return std::to_string(linesBefore + 1);
  return std::to_string(count == 0 ? linesBefore : linesBefore + 1) + "," + std::to_string(count);
}

void addLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::vector<KeyedLine> keyedLines(std::string_view text, std::int64_t first) {
  std::vector<KeyedLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back({first++, text.substr(0, length)});
    text.remove_prefix(length);
  }
  return lines;
}

std::string unifiedHunks(std::string_view before, std::string_view after) {
  return keyedHunks(keyedLines(before), keyedLines(after));
}

std::string keyedHunks(std::span<const KeyedLine> before, std::span<const KeyedLine> after, const HunkPlace& place) {
  const std::vector<Place> places = placesOf(before, after);
  // The lines of each text before each place.
  std::vector<std::size_t> beforeAt(places.size() + 1, place.beforeLines);
  // One entry more than there are places, so that a hunk reaching the last place can still read
  // the count at its end.
  std::vector<std::size_t> afterAt(places.size() + 1, place.afterLines);
  for (std::size_t i = 0; i < places.size(); ++i) {
    beforeAt[i + 1] = beforeAt[i] + (places[i].before != nullptr ? 1 : 0);
    afterAt[i + 1] = afterAt[i] + (places[i].after != nullptr ? 1 : 0);
  }
  const std::string heading = place.heading.empty() ? "" : " " + place.heading;

  std::string out;
  std::size_t i = 0;
  while (i < places.size()) {
    if (!places[i].changed()) {
      ++i;
      continue;
    }
    // A hunk from the context before this change to the context after the
    // last change with at most two contexts of same lines before it.
    const std::size_t first = i >= CONTEXT ? i - CONTEXT : 0;
    std::size_t lastChange = i;
    // The limit moves on with lastChange. Changes at places 10 and 17 share a hunk, with six same
    // lines between them; changes at 10 and 18 do not, as the first hunk ends before 14 and the
    // next starts at 15.
    for (std::size_t j = i + 1; j < places.size() && j <= lastChange + 2 * CONTEXT + 1; ++j) {
      if (places[j].changed()) lastChange = j;
    }
    const std::size_t end = std::min(places.size(), lastChange + 1 + CONTEXT);
    out += "@@ -" + range(beforeAt[first], beforeAt[end] - beforeAt[first]) + " +" +
           range(afterAt[first], afterAt[end] - afterAt[first]) + " @@" + heading + "\n";
    for (std::size_t at = first; at < end;) {
      if (!places[at].changed()) {
        addLine(out, ' ', *places[at++].before);
        continue;
      }
      std::size_t run = at;
      while (run < end && places[run].changed()) ++run;
      // A run of changed places gives all its removed lines first and then all its added ones, so
      // two changed rows show as two '-' lines followed by two '+' lines.
      for (std::size_t k = at; k < run; ++k) {
        if (places[k].before != nullptr) addLine(out, '-', *places[k].before);
      }
      for (std::size_t k = at; k < run; ++k) {
        if (places[k].after != nullptr) addLine(out, '+', *places[k].after);
      }
      at = run;
    }
    // The next change lies far enough on that its context cannot reach back into this hunk.
    i = end;
  }
  return out;
}

}  // namespace levels_tool
