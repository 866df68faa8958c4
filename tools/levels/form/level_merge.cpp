#include "tools/levels/form/level_merge.h"

#include <algorithm>

namespace levels_tool {

namespace {

std::size_t at(int level) { return static_cast<std::size_t>(level); }

// Levels first..last that one side's moves touch, where they land and
// where they come from, with the sides whose moves they are.
struct Region {
  int first = 0;
  int last = 0;
  bool ours = false;
  bool theirs = false;
};

std::vector<Region> regionsOf(const SideShifts& ours, const SideShifts& theirs) {
  std::vector<Region> all;
  for (const Shift& s : ours.shifts) all.push_back({std::min(s.first, s.first - s.by), std::max(s.last, s.last - s.by), true, false});
  for (const Shift& s : theirs.shifts) all.push_back({std::min(s.first, s.first - s.by), std::max(s.last, s.last - s.by), false, true});
  std::sort(all.begin(), all.end(), [](const Region& a, const Region& b) { return a.first < b.first; });
  std::vector<Region> joined;
  for (const Region& region : all) {
    if (!joined.empty() && region.first <= joined.back().last) {
      Region& into = joined.back();
      into.last = std::max(into.last, region.last);
      into.ours = into.ours || region.ours;
      into.theirs = into.theirs || region.theirs;
    } else {
      joined.push_back(region);
    }
  }
  return joined;
}

class Merge {
 public:
  Merge(std::span<const Fingerprint> base, std::span<const Fingerprint> ours, std::span<const Fingerprint> theirs)
      : base_(base), ours_(ours), theirs_(theirs), out_(base.size()) {}

  std::vector<LevelOutcome> run() {
    const SideShifts oursMoved = findShifts(base_, ours_);
    const SideShifts theirsMoved = findShifts(base_, theirs_);
    int next = 0;
    for (const Region& region : regionsOf(oursMoved, theirsMoved)) {
      for (; next < region.first; ++next) plain(next);
      const bool followed = region.ours != region.theirs &&
                            follow(region, region.ours, region.ours ? oursMoved : theirsMoved);
      if (!followed) asOurs(region);
      next = region.last + 1;
    }
    for (; next < static_cast<int>(base_.size()); ++next) plain(next);
    return std::move(out_);
  }

 private:
  void plain(int p) {
    const Taken taken = threeWay(base_[at(p)], ours_[at(p)], theirs_[at(p)]);
    out_[at(p)] = {taken, taken == Taken::Conflict ? ConflictKind::Changed : ConflictKind::None, p, p, p};
  }

  // Ours's levels, and a conflict wherever theirs holds a level that is
  // neither ours's nor the base's at that place.
  void asOurs(const Region& region) {
    for (int p = region.first; p <= region.last; ++p) {
      const Fingerprint &b = base_[at(p)], &o = ours_[at(p)], &t = theirs_[at(p)];
      LevelOutcome outcome{Taken::Ours, ConflictKind::None, p, p, p};
      if (o == t) {
        outcome.taken = o == b ? Taken::Base : Taken::Both;
      } else if (!(t == b)) {
        outcome.taken = Taken::Conflict;
        outcome.conflict = ConflictKind::Reordered;
      }
      out_[at(p)] = outcome;
    }
  }

  // The moving side's levels, with the other side's changes carried to
  // their places; false where that cannot be done without a guess that
  // ours's version of a level would not settle.
  bool follow(const Region& region, bool oursMoved, const SideShifts& moved) {
    const std::span<const Fingerprint> mover = oursMoved ? ours_ : theirs_;
    const std::span<const Fingerprint> other = oursMoved ? theirs_ : ours_;
    const Taken moverTaken = oursMoved ? Taken::Ours : Taken::Theirs;
    const auto changedByOther = [&](int j) { return !(other[at(j)] == base_[at(j)]); };
    for (int p = region.first; p <= region.last; ++p) {
      LevelOutcome outcome{mover[at(p)] == base_[at(p)] ? Taken::Base : moverTaken, ConflictKind::None, p, p, p};
      const int origin = moved.origin[at(p)];
      // A level new to the mover stands for none of the other side's.
      if (origin < 0) (oursMoved ? outcome.theirs : outcome.ours) = -1;
      if (origin == SideShifts::SEVERAL) {
        for (int j : moved.originsOf(p, base_, mover)) {
          if (changedByOther(j)) return false;
        }
      } else if (origin >= 0) {
        const int j = origin;
        outcome.base = j;
        (oursMoved ? outcome.theirs : outcome.ours) = j;
        if (!changedByOther(j)) {
          outcome.taken = mover[at(p)] == base_[at(j)] ? Taken::Base : moverTaken;
        } else if (moved.placeCount[at(j)] == 1) {
          outcome.taken = oursMoved ? threeWay(base_[at(j)], mover[at(p)], other[at(j)])
                                    : threeWay(base_[at(j)], other[at(j)], mover[at(p)]);
          if (outcome.taken == Taken::Conflict) outcome.conflict = ConflictKind::Changed;
        } else if (oursMoved) {
          outcome.taken = Taken::Conflict;
          outcome.conflict = ConflictKind::Moved;
        } else {
          return false;
        }
      }
      out_[at(p)] = outcome;
    }
    // Base levels the mover dropped that the other side changed.
    for (int j = region.first; j <= region.last; ++j) {
      if (moved.placeCount[at(j)] != 0 || !changedByOther(j)) continue;
      LevelOutcome& there = out_[at(j)];
      if (!oursMoved || (there.taken != Taken::Base && there.taken != Taken::Ours)) return false;
      there = {Taken::Conflict, ConflictKind::Moved, j, j, j};
    }
    return true;
  }

  std::span<const Fingerprint> base_, ours_, theirs_;
  std::vector<LevelOutcome> out_;
};

}  // namespace

std::vector<LevelOutcome> mergeLevels(std::span<const Fingerprint> base, std::span<const Fingerprint> ours,
                                      std::span<const Fingerprint> theirs) {
  return Merge(base, ours, theirs).run();
}

RecordSource sourceOf(const LevelOutcome& outcome) {
  switch (outcome.taken) {
    case Taken::Base:
      return {Side::Base, outcome.base};
    case Taken::Theirs:
      return {Side::Theirs, outcome.theirs};
    case Taken::Ours:
    case Taken::Both:
    case Taken::Conflict:
      break;
  }
  return {Side::Ours, outcome.ours};
}

}  // namespace levels_tool
