#include "console/core/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace console {

namespace {

// Enough for the exception, the report and the few blocks they allocate
// (about 10 KiB, the terminal device made for the report among them);
// small enough that the allocator keeps it when it is freed, instead of
// handing it back to the system, so that what follows is served from it.
constexpr std::size_t RESERVE = 16 * 1024;

void* reserve = nullptr;

// Called by operator new when an allocation fails: the failure stands, the
// room is for what follows it.
void onAllocationFailure() { memoryExhausted(); }

}  // namespace

bool keepMemoryReserve() {
  if (reserve == nullptr) reserve = std::malloc(RESERVE);
  if (reserve == nullptr) return false;
  std::set_new_handler(onAllocationFailure);
  return true;
}

void memoryExhausted() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace console
