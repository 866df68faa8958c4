/*
 * Writes texts into a folder, one whole file at a time. The constructor makes sure of the folder
 * and ends its name with a slash, which replace relies on when it joins names. Each step in
 * replace runs only while no error is set, and the first error is the one reported.
 */
#include "tools/levels/level_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  // An existing name passes here, whatever it is; the stat below tells a folder from anything
  // else.
  if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) {
    throw Failure(command_ + ": " + folder_ + ": cannot make the folder: " + systemText(errno));
  }
  struct stat named {};
  if (::stat(folder_.c_str(), &named) != 0) throw Failure(command_ + ": " + folder_ + ": " + systemText(errno));
  if (!S_ISDIR(named.st_mode)) throw Failure(command_ + ": " + folder_ + ": is " + fileKind(named.st_mode) + ", not a folder");
  if (!folder_.ends_with('/')) folder_ += '/';
}

void LevelFolder::replace(const std::string& name, std::string_view text) {
  const std::string path = folder_ + name;
  // In the same folder, as rename cannot cross file systems.
  std::string temporary = folder_ + "." + name + ".XXXXXX";
  std::vector<char> buffer(temporary.begin(), temporary.end());
  // mkostemp overwrites the X characters in place, so it needs a writable, terminated buffer.
  buffer.push_back('\0');
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) throw Failure(command_ + ": " + path + ": cannot create: " + systemText(errno));
  temporary = buffer.data();
  struct stat existing {};
  const bool replaces = ::stat(path.c_str(), &existing) == 0;
  int error = ::fchmod(descriptor, files::replacementMode(replaces ? &existing : nullptr)) == 0 ? 0 : errno;
  if (error == 0) error = files::writeAt(descriptor, text.data(), text.size(), 0).error;
  // Closed even after a failure, without hiding the earlier error.
  if (const int closed = files::closeFile(descriptor); error == 0) error = closed;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw Failure(command_ + ": " + path + ": cannot write: " + systemText(error));
  }
}

}  // namespace levels_tool
