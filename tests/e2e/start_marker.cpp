// Preloaded into a program run under a limit on its address space. Its
// constructor runs once the dynamic loader has mapped and relocated every
// library and started the C++ library this one needs too, right before the
// program's own code, and creates the file GRAVLIN_STARTED_FILE names. A
// run that leaves no such file ended inside the loader, before the program
// could do anything about the limit.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void markTheStart() {
  const char* path = std::getenv("GRAVLIN_STARTED_FILE");
  if (path == nullptr) return;
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file >= 0) ::close(file);
}

}  // namespace
