/*
 * Gives writeEvery a put that resumes at from + done, so a short write neither repeats nor skips
 * bytes.
 */
#include "files/write_all.h"

namespace files {

Transfer writeAll(int descriptor, const void* bytes, std::size_t length) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  return writeEvery(
      length, [&](std::size_t done) { return ::write(descriptor, from + done, length - done); });
}

}  // namespace files
