#include "tools/levels/text_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_open.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

std::string sourceName(const std::string& source) { return source == "-" ? STANDARD_INPUT_NAME : source; }

std::string readTextSource(const std::string& command, const std::string& source, std::size_t limit) {
  const std::string name = command + ": " + sourceName(source);
  const bool standardInput = source == "-";
  int descriptor = STDIN_FILENO;
  if (!standardInput) {
    descriptor = files::openRetrying(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) throw Failure(name + ": cannot open: " + systemText(errno));
  }
  std::string text;
  char buffer[65536];
  int error = 0;
  while (text.size() <= limit) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (!standardInput) ::close(descriptor);
  if (error != 0) throw Failure(name + ": cannot read: " + systemText(error));
  if (text.size() > limit) {
    throw Failure(name + ": longer than any " + (limit == LEVEL_TEXT_LIMIT ? "level's text" : "document of levels") +
                  " (more than " + std::to_string(limit) + " bytes)");
  }
  return text;
}

}  // namespace levels_tool
