// Preloaded into gravlin-levels by the bench, for the figure of a change
// without what makes it whole under a kill: every sync does nothing, and a
// write to a change's journal is taken without going out, so the change is
// measured as it was before it kept a journal and synced.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool journal(int descriptor) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  return length >= 8 && std::memcmp(path + length - 8, "-journal", 8) == 0;
}

}  // namespace

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
extern "C" int syncfs(int) { return 0; }

extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t offset) {
  static const auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pwrite"));
  if (journal(descriptor)) return static_cast<ssize_t>(length);
  return real(descriptor, bytes, length, offset);
}
