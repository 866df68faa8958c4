/*
 * Opens a named file or borrows standard input, then reads it in pieces appended to the caller's
 * string. A running total is kept across the calls, so the limit holds for the whole source, and
 * readTextSource loops over the pieces until the end.
 */
#include "tools/levels/text_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_open.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

constexpr std::size_t READ_PIECE = 1 << 20;

}  // namespace

std::string sourceName(const std::string& source) { return source == "-" ? STANDARD_INPUT_NAME : source; }

TextSource::TextSource(const std::string& command, const std::string& source)
    : name_(command + ": " + sourceName(source)), standardInput_(source == "-") {
  descriptor_ = STDIN_FILENO;
  if (!standardInput_) {
    descriptor_ = files::openRetrying(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) throw Failure(name_ + ": cannot open: " + systemText(errno));
  }
}

TextSource::~TextSource() {
  // Standard input was not opened here, so it stays open.
  if (!standardInput_ && descriptor_ >= 0) ::close(descriptor_);
}

bool TextSource::readMore(std::string& text, std::size_t most, std::size_t limit) {
  const std::size_t start = text.size();
  // Room for a full piece is made first and cut back below to what arrived.
  text.resize(start + most);
  ssize_t n;
  do {
    n = ::read(descriptor_, text.data() + start, most);
  } while (n < 0 && errno == EINTR);
  // Saved before the resize, which may change errno.
  const int error = errno;
  text.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
  if (n < 0) throw Failure(name_ + ": cannot read: " + systemText(error));
  read_ += static_cast<std::size_t>(n);
  // Exactly `limit` bytes pass: with 65536, byte 65537 throws, already appended to `text`.
  if (read_ > limit) {
    throw Failure(name_ + ": longer than any " + (limit == LEVEL_TEXT_LIMIT ? "level's text" : "document of levels") +
                  " (more than " + std::to_string(limit) + " bytes)");
  }
  return n > 0;
}

std::string readTextSource(const std::string& command, const std::string& source, std::size_t limit) {
  TextSource text(command, source);
  std::string bytes;
  while (text.readMore(bytes, READ_PIECE, limit)) {
  }
  return bytes;
}

}  // namespace levels_tool
