/*
 * Hands the caller's picture writer to the file replacement, or to standard output once that is
 * known not to be a terminal; there a non-empty complaint becomes a Failure.
 */
#include "tools/levels/store/picture_output.h"

#include <unistd.h>

#include "tools/levels/store/file_replacement.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

void replacePicture(const std::string& out, const PictureWriter& write, const std::string& command) {
  replaceFile(out, {command, "the picture", true, std::nullopt}, write);
}

void writePictureToStandardOutput(const PictureWriter& write, const std::string& command) {
  if (::isatty(STDOUT_FILENO) == 1) {
    throw Failure(command + ": standard output is a terminal; send the picture to a file or a pipe");
  }
  // Bytes that went out before a failure stay out, as nothing here can undo them.
  const std::string complaint = write(STDOUT_FILENO);
  if (!complaint.empty()) throw Failure(command + ": standard output: cannot write the picture: " + complaint);
}

}  // namespace levels_tool
