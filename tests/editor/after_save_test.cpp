// A save or a load inside the key loop: the cursor comes back at the top-left
// cell without highlight, and the next key lights it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/editor.h"
#include "fixtures.h"
#include "grid/grid.h"

namespace {

using keys::RIGHT;

using KeyLoopWithFile = ScratchFolderTest;

TEST_F(KeyLoopWithFile, AfterASaveOrLoadTheNextKeyHighlightsFromTheTopLeftCell) {
  for (const char* operation : {"S", "s", "C", "c"}) {
    fresh();
    const bool save = std::tolower(operation[0]) == 's';
    // Two moves and a space flip the cell at (2, 0), so the operation starts away from the corner.
    // The last RIGHT ends at x = 1 if the cursor was reset, and at x = 3 if it was not.
    device->keys = {RIGHT, RIGHT, " ", operation, "1", "\r"};
    // A save asks for a second value after the level number; a load does not.
    if (save) device->keys.insert(device->keys.end(), {"3", "\r"});
    device->keys.push_back(RIGHT);
    ASSERT_EQ(exitStatusOf(runEditor), 0) << operation;
    EXPECT_EQ(cursorX, 1) << operation;
    EXPECT_EQ(cursorY, 0) << operation;
    const console::Screen& screen = console::screen();
    EXPECT_EQ(screen.cell(1, 2).attribute, CURSOR_COLOUR) << operation;
    EXPECT_EQ(screen.cell(1, 1).attribute, GRID_COLOUR) << operation;
    EXPECT_EQ(screen.cell(1, 3).attribute, GRID_COLOUR) << operation << ": redrawn green";
    if (save) {
      EXPECT_EQ(screen.cell(1, 3).code, 219) << operation;
      std::ifstream in("gravlin.bin", std::ios::binary);
      // Level 1 starts at byte 7175 with its flag, so 7176 is its first grid byte; x = 2 is the
      // bit 0x80 >> 2 = 0x20.
      in.seekg(7176);
      EXPECT_EQ(in.get(), 0x20) << operation;
    } else {
      EXPECT_EQ(screen.cell(1, 3).code, '.') << operation << ": the loaded empty level replaced the grid";
    }
    EXPECT_EQ(device->bells, 1) << operation;
  }
}

}  // namespace
