/*
 * Writes the text straight to the standard output descriptor and turns a reported error into a
 * Failure with the system's wording.
 */
#include "tools/levels/standard_output.h"

#include <unistd.h>

#include "files/write_all.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

void writeStandardOutput(std::string_view text) {
  const files::Transfer written = files::writeAll(STDOUT_FILENO, text.data(), text.size());
  if (written.error != 0) throw Failure("standard output: " + systemText(written.error));
}

}  // namespace levels_tool
