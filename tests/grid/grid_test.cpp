// The grid's global state: the mask table, the arrays start-up creates, and
// the error stop when there is no memory for them.
#include "grid/grid.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "fixtures.h"

namespace {

// Counts down the allocations of this test binary: the one that brings it to
// zero fails as an exhausted heap does. Zero means none fails. Every form of
// the global allocation functions is replaced, so that none of them (the
// test framework's nothrow ones included) hands memory from an allocator of
// its own to a deallocation of these.
int allocationsBeforeFailure = 0;

void* tryAllocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  if (allocationsBeforeFailure > 0 && --allocationsBeforeFailure == 0) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc takes only a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
  if (void* memory = tryAllocate(size, alignment)) return memory;
  throw std::bad_alloc();
}

std::size_t bytes(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, bytes(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, bytes(alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tryAllocate(size, bytes(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return tryAllocate(size, bytes(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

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

// The replacements above stand for every form the library and the test
// framework may call: each one takes part in the count-down, and memory from
// each goes back through its own deallocation (the sanitizers tell a
// mismatch).
TEST(AllocationReplacements, EveryFormFailsOnCueAndOtherwiseHandsAlignedMemory) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  constexpr std::size_t big = 64;
  constexpr std::align_val_t wide{big};
  struct Form {
    const char* name;
    std::size_t alignment;
    std::function<void*()> allocate;  // nullptr when it failed without throwing
    std::function<void(void*)> release;
  };
  const auto throwing = [](auto make) {
    return [make]() -> void* {
      try {
        return make();
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    };
  };
  const Form forms[] = {
      {"new", 1, throwing([] { return new char; }), [](void* p) { delete static_cast<char*>(p); }},
      {"new[]", 1, throwing([] { return new char[3]; }), [](void* p) { delete[] static_cast<char*>(p); }},
      {"nothrow new", 1, [] { return new (std::nothrow) char; }, [](void* p) { delete static_cast<char*>(p); }},
      {"nothrow new[]", 1, [] { return new (std::nothrow) char[3]; },
       [](void* p) { delete[] static_cast<char*>(p); }},
      {"aligned new", big, throwing([] { return new Wide; }), [](void* p) { delete static_cast<Wide*>(p); }},
      {"aligned new[]", big, throwing([] { return new Wide[3]; }), [](void* p) { delete[] static_cast<Wide*>(p); }},
      {"aligned nothrow new", big, [] { return new (std::nothrow) Wide; },
       [](void* p) { delete static_cast<Wide*>(p); }},
      {"aligned nothrow new[]", big, [] { return new (std::nothrow) Wide[3]; },
       [](void* p) { delete[] static_cast<Wide*>(p); }},
      {"operator new, nothrow", 1, [] { return ::operator new(5, std::nothrow); },
       [](void* p) { ::operator delete(p, std::nothrow); }},
      {"operator new, aligned, nothrow", big, [] { return ::operator new(5, wide, std::nothrow); },
       [](void* p) { ::operator delete(p, wide, std::nothrow); }},
      {"operator new[], aligned", big, throwing([] { return ::operator new[](5, wide); }),
       [](void* p) { ::operator delete[](p, 5, wide); }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    allocationsBeforeFailure = 1;
    void* failed = form.allocate();
    allocationsBeforeFailure = 0;
    EXPECT_EQ(failed, nullptr) << "an allocation of this form is not counted";
    if (failed != nullptr) form.release(failed);

    void* memory = form.allocate();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % form.alignment, 0u);
    form.release(memory);
  }
}

}  // namespace
