#include "tools/levels/form/level_shifts.h"

#include <algorithm>
#include <bitset>
#include <unordered_map>
#include <utility>

namespace levels_tool {

namespace {

// From each index, how many equal fingerprints follow from it on (forward)
// or end at it (backward), itself included: a run of equal levels is
// passed over in one step.
std::vector<int> equalRunsForward(std::span<const Fingerprint> prints) {
  std::vector<int> runs(prints.size(), 1);
  for (std::size_t i = prints.size(); i-- > 1;) {
    if (prints[i - 1] == prints[i]) runs[i - 1] = runs[i] + 1;
  }
  return runs;
}

std::vector<int> equalRunsBackward(std::span<const Fingerprint> prints) {
  std::vector<int> runs(prints.size(), 1);
  for (std::size_t i = 1; i < prints.size(); ++i) {
    if (prints[i - 1] == prints[i]) runs[i] = runs[i - 1] + 1;
  }
  return runs;
}

struct Run {
  int first = 0;
  int last = 0;
  int by = 0;
  bool distinct = false;  // holds a non-empty level other than the one it was found by
  Fingerprint found;
};

// Of the levels a side holds that are not the base's at their place, those
// the base holds exactly once, and where: only they prove a move. Found
// with the side's few changed levels sorted, the base looked through once.
class UniqueLevels {
 public:
  UniqueLevels(std::span<const Fingerprint> base, std::span<const Fingerprint> side) {
    for (std::size_t i = 0; i < side.size(); ++i) {
      if (!side[i].empty() && !(side[i] == base[i])) wanted_.push_back({side[i], -1, 0});
    }
    if (wanted_.empty()) return;
    std::sort(wanted_.begin(), wanted_.end(), [](const Entry& a, const Entry& b) { return a.print < b.print; });
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end(), [](const Entry& a, const Entry& b) { return a.print == b.print; }),
                  wanted_.end());
    for (const Entry& entry : wanted_) maybe_.set(slotOf(entry.print));
    for (std::size_t j = 0; j < base.size(); ++j) {
      if (base[j].empty() || !maybe_.test(slotOf(base[j]))) continue;
      if (Entry* entry = lookUp(base[j])) {
        ++entry->count;
        entry->level = static_cast<int>(j);
      }
    }
  }
  bool any() const { return !wanted_.empty(); }
  // The level, or -1 when the base holds it never or more than once.
  int find(const Fingerprint& print) {
    const Entry* entry = lookUp(print);
    return entry != nullptr && entry->count == 1 ? entry->level : -1;
  }

 private:
  struct Entry {
    Fingerprint print;
    int level;
    int count;
  };
  // A wanted fingerprint's bit in a table of a few; most of the base's
  // levels miss it and are never searched for.
  static constexpr std::size_t SLOTS = std::size_t{1} << 16;
  static std::size_t slotOf(const Fingerprint& print) { return static_cast<std::size_t>(print.high >> 48); }
  std::bitset<SLOTS> maybe_;
  Entry* lookUp(const Fingerprint& print) {
    const auto at = std::lower_bound(wanted_.begin(), wanted_.end(), print,
                                     [](const Entry& entry, const Fingerprint& p) { return entry.print < p; });
    return at != wanted_.end() && at->print == print ? &*at : nullptr;
  }
  std::vector<Entry> wanted_;
};

std::vector<Run> matchingRuns(std::span<const Fingerprint> base, std::span<const Fingerprint> side) {
  const int n = static_cast<int>(base.size());
  UniqueLevels unique(base, side);
  if (!unique.any()) return {};
  // The runs of equal levels, made when the first level that proves a
  // move is found: most sides move nothing.
  std::vector<int> baseAhead, baseBehind, sideAhead, sideBehind;
  std::vector<Run> runs;
  std::unordered_map<int, int> reached;  // by shift: the last level of its latest run
  const auto matches = [&](int x, int by) { return x >= 0 && x < n && x - by >= 0 && x - by < n && side[x] == base[x - by]; };
  for (int i = 0; i < n; ++i) {
    if (side[i].empty() || side[i] == base[i]) continue;
    const int j = unique.find(side[i]);
    if (j < 0) continue;
    if (baseAhead.empty()) {
      baseAhead = equalRunsForward(base);
      baseBehind = equalRunsBackward(base);
      sideAhead = equalRunsForward(side);
      sideBehind = equalRunsBackward(side);
    }
    const int by = i - j;
    if (const auto at = reached.find(by); at != reached.end() && at->second >= i) continue;
    Run run{i, i, by, false, side[i]};
    const auto note = [&](int x) { run.distinct = run.distinct || (!side[x].empty() && !(side[x] == run.found)); };
    int x = i;
    while (matches(x, by)) {
      note(x);
      x += std::min(sideAhead[static_cast<std::size_t>(x)], baseAhead[static_cast<std::size_t>(x - by)]);
    }
    run.last = x - 1;
    x = i - 1;
    while (matches(x, by)) {
      note(x);
      x -= std::min(sideBehind[static_cast<std::size_t>(x)], baseBehind[static_cast<std::size_t>(x - by)]);
    }
    run.first = x + 1;
    reached[by] = run.last;
    runs.push_back(run);
  }
  return runs;
}

// Runs of one shift with nothing of another run between them are one
// shift; only those with two distinct non-empty levels are kept.
std::vector<Shift> joinedShifts(std::vector<Run> runs, int n) {
  std::vector<int> coveredBefore(static_cast<std::size_t>(n) + 1, 0);
  {
    std::vector<int> starts(static_cast<std::size_t>(n) + 1, 0);
    for (const Run& run : runs) {
      ++starts[static_cast<std::size_t>(run.first)];
      --starts[static_cast<std::size_t>(run.last) + 1];
    }
    int depth = 0;
    for (int x = 0; x < n; ++x) {
      depth += starts[static_cast<std::size_t>(x)];
      coveredBefore[static_cast<std::size_t>(x) + 1] = coveredBefore[static_cast<std::size_t>(x)] + (depth > 0 ? 1 : 0);
    }
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.by != b.by ? a.by < b.by : a.first < b.first; });
  std::vector<Shift> shifts;
  for (std::size_t i = 0; i < runs.size();) {
    Run joined = runs[i];
    std::size_t next = i + 1;
    for (; next < runs.size() && runs[next].by == joined.by; ++next) {
      const Run& after = runs[next];
      const int gapCovered = coveredBefore[static_cast<std::size_t>(after.first)] -
                             coveredBefore[static_cast<std::size_t>(joined.last) + 1];
      if (gapCovered != 0) break;
      joined.distinct = joined.distinct || after.distinct || !(after.found == joined.found);
      joined.last = after.last;
    }
    if (joined.distinct) shifts.push_back({joined.first, joined.last, joined.by});
    i = next;
  }
  return shifts;
}

}  // namespace

std::vector<int> SideShifts::originsOf(int level, std::span<const Fingerprint> base,
                                       std::span<const Fingerprint> side) const {
  std::vector<int> origins;
  for (const Shift& shift : shifts) {
    if (level >= shift.first && level <= shift.last) origins.push_back(level - shift.by);
  }
  if (side[static_cast<std::size_t>(level)] == base[static_cast<std::size_t>(level)]) origins.push_back(level);
  return origins;
}

SideShifts findShifts(std::span<const Fingerprint> base, std::span<const Fingerprint> side) {
  const int n = static_cast<int>(base.size());
  const auto at = [](int x) { return static_cast<std::size_t>(x); };
  SideShifts found;
  found.shifts = joinedShifts(matchingRuns(base, side), n);
  // Without a move its levels stand where they are; nothing asks where.
  if (found.shifts.empty()) return found;
  std::vector<int> covers(at(n), 0), coveringShift(at(n), 0), sources(at(n), 0);
  for (const Shift& shift : found.shifts) {
    for (int p = shift.first; p <= shift.last; ++p) {
      ++covers[at(p)];
      coveringShift[at(p)] = shift.by;
      ++sources[at(p - shift.by)];
    }
  }
  found.origin.assign(at(n), 0);
  found.placeCount.assign(at(n), 0);
  found.place.assign(at(n), -1);
  for (int p = 0; p < n; ++p) {
    const bool same = side[at(p)] == base[at(p)];
    int origin = p;
    if (covers[at(p)] > 1 || (covers[at(p)] == 1 && same)) {
      origin = SideShifts::SEVERAL;
    } else if (covers[at(p)] == 1) {
      origin = p - coveringShift[at(p)];
    } else if (!same && sources[at(p)] > 0 && side[at(p)].empty()) {
      // Moved away and left empty; a level it was given instead stays a
      // place of its own, so that neither of its two places is sure.
      origin = SideShifts::NEW;
    }
    found.origin[at(p)] = origin;
    if (origin >= 0) {
      ++found.placeCount[at(origin)];
      found.place[at(origin)] = p;
    } else if (origin == SideShifts::SEVERAL) {
      for (int each : found.originsOf(p, base, side)) {
        ++found.placeCount[at(each)];
        found.place[at(each)] = p;
      }
    }
  }
  return found;
}

}  // namespace levels_tool
