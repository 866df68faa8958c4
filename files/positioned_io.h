#pragma once
// Reading and writing a run of bytes at an offset, unbuffered, whatever
// size the system moves them in and however often a signal interrupts.
#include <sys/types.h>

#include <cstddef>

#include "files/write_all.h"

namespace files {

Transfer readAt(int descriptor, void* bytes, std::size_t length, off_t offset);
// Written by the rules of writeEvery.
Transfer writeAt(int descriptor, const void* bytes, std::size_t length, off_t offset);

}  // namespace files
