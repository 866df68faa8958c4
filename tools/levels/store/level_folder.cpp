#include "tools/levels/store/level_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "files/link_target.h"
#include "files/positioned_io.h"
#include "files/replacement_mode.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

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

LevelFolder::LevelFolder(std::string command, std::string folder)
    : command_(std::move(command)),
      folder_(withSlash(folder)),
      target_(followed(command_, folder)),
      files_(target_) {
  if (::mkdir(target_.c_str(), 0777) != 0 && errno != EEXIST) {
    throw Failure(command_ + ": " + folder + ": cannot make the folder: " + systemText(errno));
  }
  struct stat named {};
  if (::stat(target_.c_str(), &named) != 0) throw Failure(command_ + ": " + folder + ": " + systemText(errno));
  target_ = withSlash(target_);
  if (!S_ISDIR(named.st_mode)) throw Failure(command_ + ": " + folder + ": is " + fileKind(named.st_mode) + ", not a folder");
}

void LevelFolder::replace(const std::string& name, std::string_view text) {
  const std::string path = folder_ + name;
  struct stat existing {};
  const bool replaces = ::stat((target_ + name).c_str(), &existing) == 0;
  const int descriptor = files_.begin(name, files::replacementMode(replaces ? &existing : nullptr));
  if (descriptor < 0) throw Failure(command_ + ": " + path + ": cannot create: " + systemText(errno));
  int error = files::writeAt(descriptor, text.data(), text.size(), 0).error;
  if (error != 0) {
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
