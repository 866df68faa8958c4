#pragma once
// A file replaced whole (files::WholeFiles): written to a temporary file
// beside it, on disk before it is renamed over it, so that it is either the
// old file or the whole new one, and the temporary file never stays behind,
// also when an ending signal ends the program meanwhile (the signal then
// ends it as it would otherwise). Failures are told of the command, naming
// the file.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace levels_tool {

// Writes the new contents to an open descriptor; gives what went wrong,
// empty when all of it is written.
using ContentWriter = std::function<std::string(int descriptor)>;

struct Replacement {
  std::string command;  // "render: ..." in messages
  std::string what;     // "the picture": "cannot write the picture: ..."
  // A symbolic link is followed, so the file it names is the one replaced
  // or, for a dangling link, made; but not another user's link in a sticky
  // folder anyone may write. Without it the link itself is replaced.
  bool followLinks = true;
  // The permissions the new file takes; without them, those
  // files::replacementMode gives.
  std::optional<mode_t> mode;
};

// Anything but a regular file of that name (or, not following links, a
// link) is refused. Throws Failure, or std::bad_alloc when the writer ran
// out of memory, the old file left as it was.
void replaceFile(const std::string& out, const Replacement& how, const ContentWriter& write);

}  // namespace levels_tool
