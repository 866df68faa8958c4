#pragma once
// Room kept for the way out when memory runs short: throwing std::bad_alloc
// and the error stop's report need a little memory themselves, and with the
// last of it gone even the exception could not be made.

namespace console {

// Set the room aside and make every allocation of operator new that fails
// give it back before std::bad_alloc is thrown. At start; false when there
// is not even that much memory.
bool keepMemoryReserve();

// An allocation outside operator new has failed, or would: the room is given
// back and std::bad_alloc thrown, as operator new does.
[[noreturn]] void memoryExhausted();

}  // namespace console
