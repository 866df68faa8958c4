// The summary a write leaves, the lengths it names, and the plan of a
// checked import.
#include "tools/levels/form/write_summary.h"

#include <gtest/gtest.h>

#include "tools/levels/form/changed_cells.h"
#include "tools/levels/form/import_plan.h"
#include "tools/levels/form/level_number.h"

namespace {

using levels_tool::byteSize;
using levels_tool::FileLevel;
using levels_tool::planLine;
using levels_tool::summaryLine;

// A decimal of zero is dropped: 8191 bytes are 7.999 KiB, which rounds to 8.0 and is written 8
// KiB. The unit is chosen before rounding, so 1048575 stays in KiB and reads 1024 KiB rather than
// 1 MiB.
TEST(WriteSummary, LengthsInBytesKiBAndMiBWithOneDecimalWhereItShows) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},        {1, "1 byte"},           {89, "89 bytes"},        {1023, "1023 bytes"},
      {1024, "1 KiB"},       {7372, "7.2 KiB"},       {8191, "8 KiB"},         {8294, "8.1 KiB"},
      {1048575, "1024 KiB"}, {1048576, "1 MiB"},      {9207172, "8.8 MiB"},    {78643200, "75 MiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byteSize(c.bytes), c.text) << c.bytes;
}

// Counts of zero are left out, and the growth is told only when the two lengths differ. 8150 and
// 8190 bytes would both round to 8 KiB, so that case falls back to bytes. The lengths alone cannot
// tell an empty file from one that was not there, which is why the last field, true in one case,
// says that the write created it.
TEST(WriteSummary, CountsWhatChangedAndHowTheFileGrew) {
  const struct {
    levels_tool::WriteSummary summary;
    const char* line;
  } cases[] = {
      {{"imported 20 levels into gravlin.bin", 3, 1, 7372, 8294},
       "imported 20 levels into gravlin.bin (3 changed, 1 new; the file grew from 7.2 KiB to 8.1 KiB)"},
      {{"cleared 4 levels in gravlin.bin", 0, 0, 8000, 8000}, "cleared 4 levels in gravlin.bin (nothing changed)"},
      {{"copied level 1 to level 9 in a.bin", 1, 0, 8000, 8000}, "copied level 1 to level 9 in a.bin (1 changed)"},
      {{"cleared 1 level in gravlin.bin", 0, 1, 8184, 9207172},
       "cleared 1 level in gravlin.bin (1 new; the file grew from 8 KiB to 8.8 MiB)"},
      // A growth the unit does not show is told in bytes.
      {{"cleared 1 level in gravlin.bin", 0, 1, 8000, 8092},
       "cleared 1 level in gravlin.bin (1 new; the file grew from 7.8 KiB to 7.9 KiB)"},
      {{"cleared 1 level in gravlin.bin", 0, 1, 8150, 8190},
       "cleared 1 level in gravlin.bin (1 new; the file grew from 8150 bytes to 8190 bytes)"},
      // An empty file that was there grew; one the write made was created.
      {{"imported level 1 into empty.bin", 0, 1, 0, 7264},
       "imported level 1 into empty.bin (1 new; the file grew from 0 bytes to 7.1 KiB)"},
      {{"imported 9 levels into new.bin", 0, 9, 0, 8000, true},
       "imported 9 levels into new.bin (9 new; the file was created, 7.8 KiB)"},
  };
  for (const auto& c : cases) EXPECT_EQ(summaryLine(c.summary), c.line);
}

// The records are built from one another, so each differs from the first in a known way: three
// cells, one cell, the flag, or cells and flag together.
TEST(ImportPlan, ALevelIsUnchangedChangedInCellsAndFlagOrNew) {
  LevelRecord before;
  before.flag = 0;
  before.setCell(0, 0, true);
  before.setCell(31, 21, true);
  LevelRecord cells = before;
  // One cell is cleared and two are set, so a change in either direction has to count towards the
  // three.
  cells.setCell(0, 0, false);
  cells.setCell(5, 5, true);
  cells.setCell(6, 5, true);
  LevelRecord flag = before;
  flag.flag = 3;
  LevelRecord both = cells;
  both.flag = 0xAB;
  LevelRecord one = before;
  one.setCell(31, 21, false);
  // The file ends 40 bytes into level 8's record.
  const std::int64_t size = levels_tool::recordOffset(8) + 40;
  // A FileLevel is the level's number, its record and how many of the record's 89 bytes the file
  // holds. Level 8 holds only 40, so it is planned as new although its cells equal those to be
  // written.
  const struct {
    FileLevel before;
    LevelRecord after;
    const char* line;
  } cases[] = {
      {{4, before, 89}, before, "level 4: unchanged"},
      {{3, before, 89}, cells, "level 3: 3 cells change"},
      {{3, before, 89}, one, "level 3: 1 cell changes"},
      {{3, before, 89}, flag, "level 3: flag &h0 -> &h3"},
      {{3, before, 89}, both, "level 3: 3 cells change, flag &h0 -> &hAB"},
      // Level 9's record ends at byte 8000.
      {{9, {}, 0}, before, "level 9: new (the file grows to 7.8 KiB)"},
      {{20, {}, 0}, before, "level 20: new (the file grows to 8.8 KiB)"},
      // Partial: the file grows to the record's end.
      {{8, before, 40}, before, "level 8: new (the file grows to 7.7 KiB)"},
  };
  // All cases share one file length. Level 20's record starts at 8923 and ends at 9012, which is
  // 8.8 KiB; the gap behind the record is not counted.
  for (const auto& c : cases) EXPECT_EQ(planLine(c.before, c.after, size), c.line);
  // A record against itself is the zero case, which planLine words as unchanged.
  EXPECT_EQ(levels_tool::cellsChanged(before, before), 0);
}

}  // namespace
