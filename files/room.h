#pragma once
// Whole runs of bytes on a full disk: room is reserved for every byte a
// write will touch before its first byte goes out, and where the file
// system cannot reserve, the bytes it replaces are kept to be put back.
#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace files {

// Makes the file system hold room for [offset, offset + length) (the file
// grows to cover it): 0 when it does, else the error number: ENOSPC or
// EDQUOT for no room, EFBIG past the file-size limit; the file then keeps
// its length.
int reserveRoom(int descriptor, off_t offset, off_t length);
// After reserveRoom: this file system cannot reserve, so the old bytes are
// to be kept instead.
bool cannotReserve(int error);

// ftruncate(2), again whenever a signal interrupts it: the file ends at
// `length` bytes. 0 or the error number.
int setFileLength(int descriptor, off_t length);

// A file that has grown past `oldEnd`, but not past `reach`, grew by what
// this program did alone there: it ends at `oldEnd` again. Grown further,
// another writer has been at it, and the length stays. 0 or the error
// number.
int shrinkIfGrownOnlyWithin(int descriptor, off_t oldEnd, off_t reach);

// The bytes a write is about to replace, and the file's size before it.
struct OldBytes {
  off_t offset = 0;
  off_t size = 0;
  std::vector<unsigned char> bytes;  // those before the old end of the file
};

// Reads the old bytes of [offset, offset + length); 0 or the error number.
// Throws std::bad_alloc.
int keepOldBytes(int descriptor, off_t offset, std::size_t length, OldBytes& old);
// After a short write of `length` bytes at old.offset: the old bytes go
// back, and a file that grew is cut back to its old size; where another
// writer has meanwhile written beyond the run, the run's part past the old
// end is zeros again instead. 0 or the error number. Throws std::bad_alloc.
int putBackOldBytes(int descriptor, const OldBytes& old, std::size_t length);

// The one rule after a write of `length` bytes at old.offset stopped short
// with `done` of them written. Where the old bytes were kept (no room could
// be made), they go back, unless nothing was written; otherwise only the
// length goes back to old.size, where known (not -1). Gives how many of the
// bytes written stay changed: where nothing could go back, all of them;
// with only the length back, those before the old end. Throws
// std::bad_alloc.
std::size_t putBackShortWrite(int descriptor, const OldBytes& old, bool oldKept, std::size_t length,
                              std::size_t done);

}  // namespace files
