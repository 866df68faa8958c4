// Preloaded into a program under test: its Nth pwrite (GRAVLIN_PAUSE_AT)
// first tells the test through the FIFO GRAVLIN_PAUSE_DIR/paused and then
// waits for a byte on GRAVLIN_PAUSE_DIR/go, so that the test can act while
// the program is halfway through a record. The writes of a change's
// journal are not counted: only those of the data file.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "journal_write.h"

namespace {

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);

int writesSeen = 0;

void pauseHere() {
  const char* folder = std::getenv("GRAVLIN_PAUSE_DIR");
  if (folder == nullptr) return;
  const std::string paused = std::string(folder) + "/paused";
  const std::string go = std::string(folder) + "/go";
  const int tell = ::open(paused.c_str(), O_WRONLY);
  if (tell >= 0) {
    (void)!::write(tell, "p", 1);
    ::close(tell);
  }
  const int wait = ::open(go.c_str(), O_RDONLY);
  if (wait >= 0) {
    char byte;
    while (::read(wait, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(wait);
  }
}

}  // namespace

extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t offset) {
  static const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, "pwrite"));
  static const int pauseAt = [] {
    const char* at = std::getenv("GRAVLIN_PAUSE_AT");
    return at != nullptr ? std::atoi(at) : 0;
  }();
  if (!writesJournal(descriptor) && ++writesSeen == pauseAt) pauseHere();
  return real(descriptor, bytes, length, offset);
}
