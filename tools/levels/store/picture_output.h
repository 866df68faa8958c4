#pragma once
// Where a picture goes (render's, diff's): a file, replaced only by a whole
// picture, or standard output. Failures are told of `command`.
#include <string>

#include "tools/levels/store/file_replacement.h"

namespace levels_tool {

// Writes the picture to an open descriptor; gives what went wrong, empty
// when the whole picture is written.
using PictureWriter = ContentWriter;

// The picture goes to a temporary file in the output's folder, which is
// flushed to the disk and then renamed over `out`: an existing picture is
// either replaced by the whole new one or left as it was, and the temporary
// file never stays behind. A symbolic link is followed, so the file it names
// is the one replaced or, for a dangling link, made; but not another user's
// link in a sticky folder anyone may write. Anything but a regular file is
// refused. The picture takes the read and write bits of the one it replaces,
// or rw-rw-rw-, less the umask.
void replacePicture(const std::string& out, const PictureWriter& write, const std::string& command);

// Standard output, unless it is a terminal.
void writePictureToStandardOutput(const PictureWriter& write, const std::string& command);

}  // namespace levels_tool
