/*
 * Keeps text files in one folder through plain system calls, with no descriptor held from one call
 * to the next. The constructor settles the folder's name with a slash at its end, and the other
 * methods form their paths by joining a file's name straight onto it. Listing, removing and
 * replacing throw a Failure that names the command and the path, while the comparison answers
 * false when it cannot read.
 */
#include "tools/levels/level_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "files/file_open.h"
#include "files/positioned_io.h"
#include "files/replacement_mode.h"
#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

LevelFolder::LevelFolder(std::string command, std::string folder)
    : command_(std::move(command)), folder_(std::move(folder)) {
  // Only the last part of the path is made, so a missing parent is a failure. EEXIST also comes
  // for a plain file of that name, which the stat below tells apart.
  if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) {
    throw Failure(command_ + ": " + folder_ + ": cannot make the folder: " + systemText(errno));
  }
  struct stat named {};
  if (::stat(folder_.c_str(), &named) != 0) throw Failure(command_ + ": " + folder_ + ": " + systemText(errno));
  if (!S_ISDIR(named.st_mode)) throw Failure(command_ + ": " + folder_ + ": is " + fileKind(named.st_mode) + ", not a folder");
  if (!folder_.ends_with('/')) folder_ += '/';
}

bool LevelFolder::holds(const std::string& name, std::string_view text) const {
  // Never through a link, and never waiting on a FIFO.
  const int descriptor = ::open((folder_ + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // A missing file, a link and a file that may not be read all count as not holding the text.
  if (descriptor < 0) return false;
  struct stat status {};
  bool same = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::size_t>(status.st_size) == text.size();
  if (same) {
    // One byte more than the text, to see a file that grew meanwhile.
    std::vector<char> bytes(text.size() + 1);
    const files::Transfer read = files::readAt(descriptor, bytes.data(), bytes.size(), 0);
    same = read.error == 0 && read.done == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
  }
  ::close(descriptor);
  return same;
}

std::vector<std::string> LevelFolder::fileNames() const {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folder_.c_str()), ::closedir);
  if (!folder) throw Failure(command_ + ": " + folder_ + ": cannot open: " + systemText(errno));
  std::vector<std::string> names;
  for (;;) {
    errno = 0;  // readdir tells its end from a failure by it alone
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) break;
    struct stat named {};
    const std::string name = entry->d_name;
    // lstat looks at a link itself, so a link to a folder is listed. "." and ".." drop out as
    // folders, and an entry that vanished since readdir gave it is passed over.
    if (::lstat((folder_ + name).c_str(), &named) == 0 && !S_ISDIR(named.st_mode)) names.push_back(name);
  }
  if (errno != 0) throw Failure(command_ + ": " + folder_ + ": cannot read: " + systemText(errno));
  return names;
}

void LevelFolder::remove(const std::string& name) {
  if (::unlink((folder_ + name).c_str()) != 0 && errno != ENOENT) {
    throw Failure(command_ + ": " + folder_ + name + ": cannot remove: " + systemText(errno));
  }
}

void LevelFolder::replace(const std::string& name, std::string_view text) {
  const std::string path = folder_ + name;
  std::string temporary = folder_ + "." + name + ".XXXXXX";
  // mkostemp writes the chosen name over the X's in place, so it needs a writable copy with its
  // own ending zero.
  std::vector<char> buffer(temporary.begin(), temporary.end());
  buffer.push_back('\0');
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) throw Failure(command_ + ": " + path + ": cannot create: " + systemText(errno));
  temporary = buffer.data();
  struct stat existing {};
  const bool replaces = ::stat(path.c_str(), &existing) == 0;
  int error = ::fchmod(descriptor, files::replacementMode(replaces ? &existing : nullptr)) == 0 ? 0 : errno;
  if (error == 0) error = files::writeAt(descriptor, text.data(), text.size(), 0).error;
  // The descriptor is closed whatever came before, but a close error counts only when no earlier
  // step failed, so that the first cause is the one reported.
  if (const int closed = files::closeFile(descriptor); error == 0) error = closed;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw Failure(command_ + ": " + path + ": cannot write: " + systemText(error));
  }
}

}  // namespace levels_tool
