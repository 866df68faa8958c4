/*
 * Resolves the folder's name through its symbolic links once, in the constructor, and works on the
 * resolved path from then on. System calls take target_, while messages after construction show
 * folder_, the spelling the user gave. Replacing a file goes through files_, which hands out a
 * descriptor to write and then either places or discards what was written; finish comes after the
 * last replacement. Failures of the system end as Failure, except in holds, which answers false.
 */
#include "tools/levels/store/level_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "files/link_target.h"
#include "files/positioned_io.h"
#include "files/replacement_mode.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

// The path comes back through target, and the return value of followLinks is an error number, 0
// for success. EPERM gets its own message because the system's text would not tell the user that
// the link was the reason.
std::string followed(const std::string& command, const std::string& folder) {
  std::string target;
  if (const int error = files::followLinks(folder, files::LinkRule::NotAnotherUsersInASharedFolder, target)) {
    if (error == EPERM) {
      throw Failure(command + ": " + folder +
                    ": is a symbolic link of another user in a sticky folder anyone may write; not followed");
    }
    throw Failure(command + ": " + folder + ": cannot follow: " + systemText(error));
  }
  return target;
}

std::string withSlash(std::string folder) { return folder.ends_with('/') ? folder : folder + '/'; }

}  // namespace

// Members are initialised in the order the class declares them, so target_ must stay declared
// before files_, which is built from it. withSlash takes a copy, so folder is still whole for
// followed and for the messages.
LevelFolder::LevelFolder(std::string command, std::string folder)
    : command_(std::move(command)),
      folder_(withSlash(folder)),
      target_(followed(command_, folder)),
      files_(target_) {
  // EEXIST is no failure here, but it also comes when the name is a plain file, hence the stat and
  // the S_ISDIR test below.
  if (::mkdir(target_.c_str(), 0777) != 0 && errno != EEXIST) {
    throw Failure(command_ + ": " + folder + ": cannot make the folder: " + systemText(errno));
  }
  struct stat named {};
  if (::stat(target_.c_str(), &named) != 0) throw Failure(command_ + ": " + folder + ": " + systemText(errno));
  target_ = withSlash(target_);
  if (!S_ISDIR(named.st_mode)) throw Failure(command_ + ": " + folder + ": is " + fileKind(named.st_mode) + ", not a folder");
}

bool LevelFolder::holds(const std::string& name, std::string_view text) const {
  // Never through a link, and never waiting on a FIFO.
  const int descriptor = ::open((target_ + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat status {};
  // The size is compared first, so a file of another length is never read.
  bool same = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::size_t>(status.st_size) == text.size();
  if (same) {
    // One byte more than the text, to see a file that grew meanwhile.
    std::vector<char> bytes(text.size() + 1);
    // For a text of 10 bytes this asks for 11: a file grown to 12 gives 11, which is not 10, so
    // the answer is false.
    const files::Transfer read = files::readAt(descriptor, bytes.data(), bytes.size(), 0);
    same = read.error == 0 && read.done == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  }
  ::close(descriptor);
  return same;
}

std::vector<std::string> LevelFolder::fileNames() const {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(target_.c_str()), ::closedir);
  if (!folder) throw Failure(command_ + ": " + folder_ + ": cannot open: " + systemText(errno));
  std::vector<std::string> names;
  for (;;) {
    errno = 0;  // readdir tells its end from a failure by it alone
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) break;
    struct stat named {};
    const std::string name = entry->d_name;
    // lstat does not follow links, so a link to a folder is listed, while "." and ".." drop out as
    // folders. An entry gone since readdir is skipped; the errno it leaves is cleared on the next
    // pass.
    if (::lstat((target_ + name).c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) names.push_back(name);
  }
  if (errno != 0) throw Failure(command_ + ": " + folder_ + ": cannot read: " + systemText(errno));
  return names;
}

void LevelFolder::remove(const std::string& name) {
  // A file already gone counts as removed.
  if (::unlink((target_ + name).c_str()) != 0 && errno != ENOENT) {
    throw Failure(command_ + ": " + folder_ + name + ": cannot remove: " + systemText(errno));
  }
}

void LevelFolder::replace(const std::string& name, std::string_view text) {
  const std::string path = folder_ + name;
  struct stat existing {};
  // stat follows a link, so the mode handed on is that of the file it leads to; when stat fails,
  // replacementMode gets nullptr.
  const bool replaces = ::stat((target_ + name).c_str(), &existing) == 0;
  const int descriptor = files_.begin(name, files::replacementMode(replaces ? &existing : nullptr));
  if (descriptor < 0) throw Failure(command_ + ": " + path + ": cannot create: " + systemText(errno));
  int error = files::writeAt(descriptor, text.data(), text.size(), 0).error;
  if (error != 0) {
    // error keeps the write's number, so the message below tells why the write failed.
    files_.discard();
  } else {
    error = files_.place();
  }
  if (error != 0) throw Failure(command_ + ": " + path + ": cannot write: " + systemText(error));
}

void LevelFolder::finish() {
  if (const int error = files_.finish(); error != 0) {
    throw Failure(command_ + ": " + folder_ + ": cannot sync the folder: " + systemText(error));
  }
}

}  // namespace levels_tool
