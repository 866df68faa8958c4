#pragma once
// Opening a file by name, and telling an ordinary file from a FIFO, a
// socket, a device or a directory behind the same name.
#include <sys/types.h>

namespace files {

// open(2) with these flags, again whenever a signal interrupts it; -1 with
// errno on failure.
int openRetrying(const char* path, int flags, mode_t mode = 0);

// Creates the file `path` names and opens it with these flags, also where
// `path` is a symbolic link to a file that does not exist yet (its target is
// created, as open(2) with O_CREAT does); what is already there is never
// opened: -1 with EEXIST then, or errno of the failure.
int createFile(const char* path, int flags, mode_t mode);

// Whether the descriptor is an ordinary file (a symbolic link followed).
bool isRegularFile(int descriptor);

}  // namespace files
