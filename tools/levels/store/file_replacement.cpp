#include "tools/levels/store/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <new>

#include "files/durable.h"
#include "files/link_target.h"
#include "files/replacement_mode.h"
#include "files/whole_files.h"
#include "tools/levels/store/ending_signals.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/removed_on_signal.h"

namespace levels_tool {

void replaceFile(const std::string& out, const Replacement& how, const ContentWriter& write) {
  const std::string& command = how.command;
  std::string path = out;
  if (how.followLinks) {
    if (const int error = files::followLinks(out, files::LinkRule::NotAnotherUsersInASharedFolder, path); error != 0) {
      if (error == EPERM) {
        throw Failure(command + ": " + out +
                      ": is a symbolic link of another user in a sticky folder anyone may write; not followed");
      }
      throw Failure(command + ": " + out + ": cannot follow: " + systemText(error));
    }
  }
  struct stat existing {};
  const bool exists = (how.followLinks ? ::stat(path.c_str(), &existing) : ::lstat(path.c_str(), &existing)) == 0;
  if (exists && !S_ISREG(existing.st_mode) && (how.followLinks || !S_ISLNK(existing.st_mode))) {
    throw Failure(command + ": " + out + ": is " + fileKind(existing.st_mode) + ", not a regular file");
  }
  const bool replaces = exists && S_ISREG(existing.st_mode);
  const mode_t mode = how.mode ? *how.mode : files::replacementMode(replaces ? &existing : nullptr);

  const std::size_t slash = path.rfind('/');
  files::WholeFiles folder(files::folderOf(path));
  // A large file takes a while to write, so an ending signal then is
  // likely: it removes the temporary file before it ends the program.
  const RemovedOnSignal removedOnSignal;
  int descriptor = -1;
  {
    // Made and named for the handler with the signals held, so that none
    // comes between the two.
    EndingSignalsHeld held;
    descriptor = folder.begin(slash == std::string::npos ? path : path.substr(slash + 1), mode);
    const int made = errno;
    if (descriptor >= 0) RemovedOnSignal::name(folder.temporary());
    if (const int sig = held.release()) RemovedOnSignal::endBy(sig);
    if (descriptor < 0) throw Failure(command + ": " + out + ": cannot create: " + systemText(made));
  }

  std::string complaint;
  bool noMemory = false;  // told as the program's end, once the file is gone
  try {
    complaint = write(descriptor);
  } catch (const std::bad_alloc&) {
    noMemory = true;
    complaint = "-";
  } catch (const std::exception& failure) {
    complaint = failure.what();
  }
  {
    // Renamed or removed out of the handler's reach, with the signals held
    // so that none comes between.
    EndingSignalsHeld heldToTheEnd;
    RemovedOnSignal::name(nullptr);
    if (complaint.empty()) {
      if (const int error = folder.place(); error != 0) complaint = systemText(error);
    } else {
      folder.discard();
    }
    if (complaint.empty()) {
      if (const int error = folder.finish(); error != 0) complaint = systemText(error);
    }
    // Through the handler's own end, so that a file of an enclosing
    // replacement goes too.
    if (const int sig = heldToTheEnd.release()) RemovedOnSignal::endBy(sig);
  }
  if (noMemory) throw std::bad_alloc();
  if (!complaint.empty()) throw Failure(command + ": " + out + ": cannot write " + how.what + ": " + complaint);
}

}  // namespace levels_tool
