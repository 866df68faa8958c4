/*
 * Writes whole strings to the standard descriptors: a failed write is a Failure on standard output
 * and is passed over on standard error.
 */
#include "tools/levels/store/standard_output.h"

#include <unistd.h>

#include "files/write_all.h"
#include "tools/levels/form/control_escapes.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

constexpr std::size_t OUTPUT_PIECE = 256 * 1024;

}  // namespace

void writeStandardOutput(std::string_view text) {
  const files::Transfer written = files::writeAll(STDOUT_FILENO, text.data(), text.size());
  if (written.error != 0) throw Failure("standard output: " + systemText(written.error));
}

void writeWhenFull(std::string& pending) {
  // Pieces are not cut to size: 262143 bytes wait, while 262144 or more go out in one call.
  if (pending.size() < OUTPUT_PIECE) return;
  writeStandardOutput(pending);
  pending.clear();
}

void writeErrorLine(std::string_view line) {
  const std::string escaped = escapeControls(line) + "\n";
  files::writeAll(STDERR_FILENO, escaped.data(), escaped.size());
}

}  // namespace levels_tool
