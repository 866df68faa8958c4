// The three-way rules of a merge against a model: random bases, each side's
// own edits and moves (insert, delete, move as the commands leave a file),
// and what a merge of them must and must never give.
#include "tools/levels/form/level_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using levels_tool::ConflictKind;
using levels_tool::Fingerprint;
using levels_tool::LevelOutcome;
using levels_tool::mergeLevels;
using levels_tool::Side;
using levels_tool::sourceOf;
using levels_tool::Taken;

// A level as a number: 0 is the empty level, any other a content.
using Levels = std::vector<int>;

std::vector<Fingerprint> prints(const Levels& levels) {
  std::vector<Fingerprint> out;
  for (int v : levels) out.push_back({static_cast<std::uint64_t>(v), v == 0 ? 1u : 0u});
  return out;
}

struct Merged {
  Levels levels;
  std::vector<LevelOutcome> outcomes;
  bool clean() const {
    return std::none_of(outcomes.begin(), outcomes.end(), [](const LevelOutcome& o) { return o.taken == Taken::Conflict; });
  }
};

Merged merge(const Levels& base, const Levels& ours, const Levels& theirs) {
  Merged merged;
  merged.outcomes = mergeLevels(prints(base), prints(ours), prints(theirs));
  for (const LevelOutcome& outcome : merged.outcomes) {
    const auto source = sourceOf(outcome);
    const Levels& side = source.side == Side::Base ? base : source.side == Side::Ours ? ours : theirs;
    merged.levels.push_back(side[static_cast<std::size_t>(source.level)]);
  }
  return merged;
}

// What a side did to the base, and where each base level went.
struct Edited {
  Levels levels;
  std::vector<int> placeOf;  // by base level: its place, -1 when dropped
};

Edited unchanged(const Levels& base) {
  Edited side{base, {}};
  for (std::size_t j = 0; j < base.size(); ++j) side.placeOf.push_back(static_cast<int>(j));
  return side;
}

// insert N COUNT: levels N.. move COUNT up, the top ones fall off the end.
void insertAt(Edited& side, int at, int count) {
  const int n = static_cast<int>(side.levels.size());
  Levels moved(side.levels);
  for (int p = n - 1; p >= at; --p) moved[static_cast<std::size_t>(p)] = p - count >= at ? side.levels[static_cast<std::size_t>(p - count)] : 0;
  side.levels = moved;
  for (int& place : side.placeOf) {
    if (place >= at) place = place + count < n ? place + count : -1;
  }
}

// delete N COUNT: levels N..N+COUNT-1 dropped, the rest move down, empty
// levels at the end.
void deleteAt(Edited& side, int at, int count) {
  const int n = static_cast<int>(side.levels.size());
  Levels moved(side.levels);
  for (int p = at; p < n; ++p) moved[static_cast<std::size_t>(p)] = p + count < n ? side.levels[static_cast<std::size_t>(p + count)] : 0;
  side.levels = moved;
  for (int& place : side.placeOf) {
    if (place >= at && place < at + count) place = -1;
    else if (place >= at + count) place -= count;
  }
}

void edit(Edited& side, int at, int value) { side.levels[static_cast<std::size_t>(at)] = value; }

// The three-way rule of diff3 at one place.
int plainMerge(int b, int o, int t, bool& conflict) {
  conflict = o != t && o != b && t != b;
  return o == b ? t : o;
}

TEST(LevelMerge, WithoutMovesEachLevelFollowsDiff3sRule) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int n = 30;
    Levels base(n);
    // Few values, so that equal levels, empty ones and equal edits occur.
    for (int& v : base) v = static_cast<int>(random() % 4);
    Levels ours = base, theirs = base;
    for (int e = 0; e < 6; ++e) ours[random() % n] = static_cast<int>(random() % 6);
    for (int e = 0; e < 6; ++e) theirs[random() % n] = static_cast<int>(random() % 6);
    const Merged merged = merge(base, ours, theirs);
    // Only moves with two distinct levels show: with so few values some
    // rounds may find one; those are the next tests' concern.
    bool shifted = false;
    for (const LevelOutcome& o : merged.outcomes) shifted = shifted || o.base != o.ours || o.base != o.theirs || o.conflict == ConflictKind::Reordered || o.conflict == ConflictKind::Moved;
    if (shifted) continue;
    for (int p = 0; p < n; ++p) {
      bool conflict = false;
      const int expected = plainMerge(base[static_cast<std::size_t>(p)], ours[static_cast<std::size_t>(p)], theirs[static_cast<std::size_t>(p)], conflict);
      SCOPED_TRACE("round " + std::to_string(round) + " level " + std::to_string(p));
      EXPECT_EQ(merged.outcomes[static_cast<std::size_t>(p)].taken == Taken::Conflict, conflict);
      EXPECT_EQ(merged.levels[static_cast<std::size_t>(p)], conflict ? ours[static_cast<std::size_t>(p)] : expected);
    }
  }
}

// Distinct levels and room at the end: every move shows, and each of
// theirs's edits has one sure place in ours.
TEST(LevelMerge, TheirsEditsFollowOursMovesToTheirNewPlaces) {
  std::mt19937 random(11);
  int next = 1000;
  for (int round = 0; round < 400; ++round) {
    const int n = 40;
    Levels base(n, 0);
    for (int j = 0; j < n - 8; ++j) base[static_cast<std::size_t>(j)] = j + 1;
    Edited ours = unchanged(base);
    const int at = static_cast<int>(random() % (n - 12));
    const int count = 1 + static_cast<int>(random() % 3);
    if (round % 2 == 0) {
      insertAt(ours, at, count);
    } else {
      deleteAt(ours, at, count);
    }
    // Theirs edits levels that ours kept and that are not next to the
    // empty ones an insert left (whose place could be either).
    Levels theirs = base;
    std::map<int, int> edits;
    for (int e = 0; e < 4; ++e) {
      const int j = static_cast<int>(random() % (n - 10));
      if (ours.placeOf[static_cast<std::size_t>(j)] < 0 || j == at - 1 || j == at + count - 1) continue;
      theirs[static_cast<std::size_t>(j)] = edits[j] = ++next;
    }
    Levels truth = ours.levels;
    for (const auto& [j, value] : edits) truth[static_cast<std::size_t>(ours.placeOf[static_cast<std::size_t>(j)])] = value;
    const Merged merged = merge(base, ours.levels, theirs);
    SCOPED_TRACE("round " + std::to_string(round) + (round % 2 == 0 ? " insert " : " delete ") + std::to_string(at) + " " +
                 std::to_string(count));
    EXPECT_TRUE(merged.clean());
    EXPECT_EQ(merged.levels, truth);

    // The same with the sides' roles the other way round.
    const Merged swapped = merge(base, theirs, ours.levels);
    EXPECT_TRUE(swapped.clean());
    EXPECT_EQ(swapped.levels, truth);
  }
}

// Anything at all on both sides: edits of empty and repeated levels,
// moves, both sides moving. Whatever the merge gives, it never puts a
// change where the other side did not hold that level, and never drops a
// change without a conflict.
TEST(LevelMerge, NeverSilentlyWrong) {
  std::mt19937 random(13);
  int next = 1000;
  for (int round = 0; round < 2000; ++round) {
    const int n = 30;
    Levels base(n, 0);
    for (int& v : base) v = random() % 3 == 0 ? 0 : static_cast<int>(1 + random() % 20);
    const auto side = [&] {
      Edited s = unchanged(base);
      for (int op = static_cast<int>(random() % 3); op > 0; --op) {
        const int at = static_cast<int>(random() % n);
        const int count = 1 + static_cast<int>(random() % 3);
        switch (random() % 3) {
          case 0: insertAt(s, at, count); break;
          case 1: deleteAt(s, at, count); break;
          default: edit(s, at, random() % 4 == 0 ? 0 : ++next); break;
        }
      }
      return s;
    };
    const Edited ours = side(), theirs = side();
    const Merged merged = merge(base, ours.levels, theirs.levels);
    SCOPED_TRACE("round " + std::to_string(round));
    for (int p = 0; p < n; ++p) {
      const LevelOutcome& o = merged.outcomes[static_cast<std::size_t>(p)];
      const int b = base[static_cast<std::size_t>(o.base)];
      const int mine = o.ours < 0 ? -1 : ours.levels[static_cast<std::size_t>(o.ours)];
      const int other = o.theirs < 0 ? -1 : theirs.levels[static_cast<std::size_t>(o.theirs)];
      const int result = merged.levels[static_cast<std::size_t>(p)];
      SCOPED_TRACE("level " + std::to_string(p));
      if (o.taken == Taken::Conflict) {
        EXPECT_EQ(result, mine) << "a conflict keeps ours's level";
        continue;
      }
      // The level stands where one side has it; the other side's version
      // is of the same base level, unmoved there.
      EXPECT_TRUE(o.ours == p || o.theirs == p);
      if (o.ours != p && o.ours >= 0) {
        EXPECT_EQ(o.ours, o.base);
      }
      if (o.theirs != p && o.theirs >= 0) {
        EXPECT_EQ(o.theirs, o.base);
      }
      // Where the other side's change came into the frame, the frame
      // side held the base's level there as it was.
      const int frame = o.ours == p ? mine : other;
      if (result != frame) {
        EXPECT_EQ(frame, b);
      }
    }
    // Every level either side made holds in the result or in a conflict.
    for (const Edited* made : {&ours, &theirs}) {
      for (int q = 0; q < n; ++q) {
        const int value = made->levels[static_cast<std::size_t>(q)];
        if (value < 1000) continue;  // not a new level
        bool kept = std::find(merged.levels.begin(), merged.levels.end(), value) != merged.levels.end();
        for (const LevelOutcome& o : merged.outcomes) {
          kept = kept || (o.taken == Taken::Conflict && o.theirs >= 0 && theirs.levels[static_cast<std::size_t>(o.theirs)] == value);
        }
        EXPECT_TRUE(kept) << "level " << value << " of " << (made == &ours ? "ours" : "theirs") << " lost";
      }
    }
  }
}

TEST(LevelMerge, ALevelOursDroppedThatTheirsChangedIsAConflict) {
  // Levels 1..6 distinct; ours deletes level 2, theirs changes it.
  const Levels base = {1, 2, 3, 4, 5, 6, 0, 0};
  const Levels ours = {1, 3, 4, 5, 6, 0, 0, 0};
  const Levels theirs = {1, 9, 3, 4, 5, 6, 0, 0};
  const Merged merged = merge(base, ours, theirs);
  EXPECT_EQ(merged.outcomes[1].taken, Taken::Conflict);
  EXPECT_EQ(merged.outcomes[1].conflict, ConflictKind::Moved);
  EXPECT_EQ(merged.levels, ours);
}

}  // namespace
