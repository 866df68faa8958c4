#pragma once
// A file replaced whole: written to a temporary file beside it, flushed to
// the disk and renamed over it, so that it is either the old file or the
// whole new one, and the temporary file never stays behind, also when an
// ending signal ends the program meanwhile (the signal then ends it as it
// would otherwise). Failures are told of the command, naming the file.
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

// The new file written and waiting to be renamed into place; removed when
// it never is.
class PendingReplacement {
 public:
  // Anything but a regular file of that name is refused; throws Failure,
  // or std::bad_alloc when the writer ran out of memory.
  PendingReplacement(const std::string& out, Replacement how, const ContentWriter& write);
  ~PendingReplacement();
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  // Renames it over the file; throws Failure, the old file left as it was.
  void commit();

 private:
  void discard();

  std::string out_;
  Replacement how_;
  std::string path_;       // the file replaced, a link followed
  std::string temporary_;  // until renamed or removed
  int slot_ = -1;
};

// The same, renamed at once.
void replaceFile(const std::string& out, const Replacement& how, const ContentWriter& write);

}  // namespace levels_tool
