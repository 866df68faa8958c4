// The grid's global state: the mask table, the arrays start-up creates, and
// the error stop when there is no memory for them.
#include "grid/grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "fixtures.h"

namespace {

// Counts down the allocations of this test binary: the one that brings it to
// zero fails as an exhausted heap does. Zero means none fails.
int allocationsBeforeFailure = 0;

void* allocate(std::size_t size) {
  if (allocationsBeforeFailure > 0 && --allocationsBeforeFailure == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

class GridState : public ConsoleTest {
 protected:
  void TearDown() override {
    allocationsBeforeFailure = 0;
    ConsoleTest::TearDown();
  }
};

TEST_F(GridState, CellMaskIsFilledFromItsTwoLines) {
  fillCellMask();
  const std::uint16_t expected[16] = {0x80,   0x40,   0x20,   0x10,   0x08,  0x04,  0x02,  0x01,
                                      0x8000, 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(static_cast<std::uint16_t>(cellMask[k]), expected[k]) << k;
  EXPECT_EQ(cellMask[8], -32768);
}

TEST_F(GridState, GridAndPackBufferHaveTheirExtraRowColumnAndEntry) {
  createGrid();
  EXPECT_EQ(packBuffer.size(), 45u);
  for (std::int16_t word : packBuffer) EXPECT_EQ(word, 0);
  for (int y = 0; y <= GRID_HEIGHT; ++y)
    for (int x = 0; x <= GRID_WIDTH; ++x) ASSERT_EQ(cells(x, y), 0) << x << "," << y;
  cells(32, 22) = 1;  // the unused corner exists and is a cell of its own
  EXPECT_EQ(cells(32, 22), 1);
  EXPECT_EQ(cells(0, 0), 0);
  EXPECT_EQ(cells(31, 22), 0);
}

TEST_F(GridState, NoMemoryForEitherArrayStopsWithMemoriaEsaurita) {
  // The grid is created first, then the pack buffer: one allocation each.
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    fresh();
    device->outputConsole = false;
    const auto status = exitStatusOf([failing] {
      allocationsBeforeFailure = failing;
      createGrid();
    });
    allocationsBeforeFailure = 0;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(device->standardOutput.rfind("\nMemoria esaurita nel modulo GRAVLIN  all'indirizzo ", 0), 0u)
        << device->standardOutput;
  }
}

}  // namespace
