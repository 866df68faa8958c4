#include "tools/levels/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "tools/levels/levels_failure.h"

namespace levels_tool {

void writeStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure("standard output: " + systemText(n < 0 ? errno : EIO));
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace levels_tool
