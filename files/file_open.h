#pragma once
// Opening a file by name, telling an ordinary file from a FIFO, a socket,
// a device or a directory behind the same name, and closing it.
#include <fcntl.h>
#include <sys/stat.h>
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

// Opened with this flag, a name that turns out to be a FIFO without a
// partner, or a device, cannot hold the open (and the program) up.
inline constexpr int OPEN_WITHOUT_WAITING = O_NONBLOCK;
// After an open with OPEN_WITHOUT_WAITING: the descriptor's status into
// `info`, and, where it is an ordinary file, reads and writes that wait as
// usual from now on. 0, or the error number.
int settleOpenedFile(int descriptor, struct stat& info);

// close(2), where an interrupted close counts as closed: the descriptor is
// released all the same, and closing it again could close one opened since.
// 0 or the error number.
int closeFile(int descriptor);

}  // namespace files
