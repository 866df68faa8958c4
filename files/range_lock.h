#pragma once
// Advisory locks over a run of bytes, held by an open file (not by the
// process), so that two programs that both lock never write one run at the
// same time, nor read it while the other writes. A program that does not
// lock is not held back.
#include <sys/types.h>

namespace files {

enum class LockKind { Read, Write };

// Called before a wait for a lock that another holds, and whenever a signal
// interrupts that wait, before it goes on waiting; it may end the program.
using Interrupted = void (*)();

// Waits until the bytes [offset, offset + length) are locked for this open
// file; the lock goes with unlockRange or the file's close. 0 when held, and
// also where the file system keeps no locks (ENOLCK, EOPNOTSUPP), which
// holds nothing; otherwise the error number. An empty run locks nothing.
int lockRange(int descriptor, off_t offset, off_t length, LockKind kind, Interrupted interrupted = nullptr);
// The same without waiting: EAGAIN when another holds some of the bytes.
int lockRangeIfFree(int descriptor, off_t offset, off_t length, LockKind kind);
void unlockRange(int descriptor, off_t offset, off_t length);

// A lock that must be real, as one that tells whether another program
// still runs: as lockRange (`wait`) or lockRangeIfFree, but ENOLCK where
// the file system keeps no locks.
int lockRangeKept(int descriptor, off_t offset, off_t length, LockKind kind, bool wait);

}  // namespace files
