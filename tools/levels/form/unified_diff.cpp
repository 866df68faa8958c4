/*
 * Compares two texts place by place and prints the differences as hunks. linesOf cuts each text
 * into views of the caller's memory, line feeds included. From a changed place unifiedHunks looks
 * ahead for others near enough to share its hunk, prints the header and lines, and goes on from
 * the hunk's end.
 */
#include "tools/levels/form/unified_diff.h"

#include <algorithm>
#include <vector>

namespace levels_tool {

namespace {

constexpr std::size_t CONTEXT = 3;

// Each line with its line feed.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// "3" for one line, "3,5" otherwise; no lines name the line before them.
std::string range(std::size_t from, std::size_t count) {
  if (count == 1) return std::to_string(from + 1);
  return std::to_string(count == 0 ? from : from + 1) + "," + std::to_string(count);
}

void addLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  // The last line of a text may lack its line feed; the marker makes "a" against "a\n" show as a
  // change.
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unifiedHunks(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> old = linesOf(before);
  const std::vector<std::string_view> now = linesOf(after);
  const std::size_t places = std::max(old.size(), now.size());
  // The size checks come first, so neither list is read past its end; a place only one text has
  // counts as changed.
  const auto changed = [&](std::size_t i) { return i >= old.size() || i >= now.size() || old[i] != now[i]; };

  std::string out;
  std::size_t i = 0;
  while (i < places) {
    if (!changed(i)) {
      ++i;
      continue;
    }
    // A hunk from the context before this change to the context after the
    // last change with at most two contexts of same lines before it.
    const std::size_t first = i >= CONTEXT ? i - CONTEXT : 0;
    std::size_t lastChange = i;
    // Up to six same lines between two changes keep them in one hunk: from a change at place 10
    // the search reaches 17 but not 18. Each change found moves the bound on.
    for (std::size_t j = i + 1; j < places && j <= lastChange + 2 * CONTEXT + 1; ++j) {
      if (changed(j)) lastChange = j;
    }
    const std::size_t end = std::min(places, lastChange + 1 + CONTEXT);
    const std::size_t oldCount = std::min(end, old.size()) - std::min(first, old.size());
    const std::size_t nowCount = std::min(end, now.size()) - std::min(first, now.size());
    out += "@@ -" + range(first, oldCount) + " +" + range(first, nowCount) + " @@\n";
    for (std::size_t at = first; at < end;) {
      if (!changed(at)) {
        addLine(out, ' ', old[at++]);
        continue;
      }
      std::size_t run = at;
      while (run < end && changed(run)) ++run;
      for (std::size_t k = at; k < run && k < old.size(); ++k) addLine(out, '-', old[k]);
      for (std::size_t k = at; k < run && k < now.size(); ++k) addLine(out, '+', now[k]);
      at = run;
    }
    // The places after lastChange up to end are the same in both texts, so no change is skipped.
    i = end;
  }
  return out;
}

}  // namespace levels_tool
