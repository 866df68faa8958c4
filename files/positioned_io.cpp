/*
 * Moves a run of bytes at a given offset, carrying on after short transfers; the descriptor's own
 * file position is neither used nor moved.
 */
#include "files/positioned_io.h"

#include <unistd.h>

#include <cerrno>

namespace files {

Transfer readAt(int descriptor, void* bytes, std::size_t length, off_t offset) {
  Transfer transfer;
  auto* into = static_cast<unsigned char*>(bytes);
  while (transfer.done < length) {
    // If 40 of 100 bytes wanted at offset 50 arrive, the next call asks for 60 at offset 90.
    const ssize_t n = ::pread(descriptor, into + transfer.done, length - transfer.done,
                              offset + static_cast<off_t>(transfer.done));
    if (n > 0) {
      transfer.done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      // End of file: done stays below length and error is left unset.
      break;
    } else if (errno != EINTR) {
      transfer.error = errno;
      break;
    }
  }
  return transfer;
}

Transfer writeAt(int descriptor, const void* bytes, std::size_t length, off_t offset) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  return writeEvery(
      length,
      [&](std::size_t done) {
        return ::pwrite(descriptor, from + done, length - done, offset + static_cast<off_t>(done));
      });
}

}  // namespace files
