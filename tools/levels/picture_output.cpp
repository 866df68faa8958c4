#include "tools/levels/picture_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "files/file_open.h"
#include "files/replacement_mode.h"
#include "tools/levels/ending_signals.h"
#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

// Links followed before giving up, as the kernel's path walk does.
constexpr int MOST_LINKS = 40;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for links in folders that anyone may write and only an
// entry's owner may rename from (sticky, as /tmp): a link there is followed
// only when its owner is the one following it or owns the folder. Otherwise
// another user's link would make this program replace a file that user
// cannot write.
bool mayFollow(const std::string& path, const struct stat& link) {
  struct stat folder {};
  if (::stat(folderOf(path).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The file a name stands for: a symbolic link's target, link by link, where
// the rule above lets it be followed; a dangling link stands for the file it
// names, which is then made.
std::string replacedPath(const std::string& out, const std::string& command) {
  std::string path = out;
  for (int links = 0;; ++links) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    if (links == MOST_LINKS) throw Failure(command + ": " + out + ": cannot follow: " + systemText(ELOOP));
    if (!mayFollow(path, link)) {
      throw Failure(command + ": " + out +
                    ": is a symbolic link of another user in a sticky folder anyone may write; not followed");
    }
    std::vector<char> target(PATH_MAX);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    const int error = length < 0 ? errno : ENAMETOOLONG;
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
      throw Failure(command + ": " + out + ": cannot follow: " + systemText(error));
    }
    const std::string named(target.data(), static_cast<std::size_t>(length));
    path = named.starts_with('/') ? named : folderOf(path) + "/" + named;
  }
}

// "folder/.name.XXXXXX" beside the file.
std::string temporaryTemplate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

// The temporary picture while it exists. A large sheet takes seconds to
// encode, so an ending signal then is likely; its handler removes the file
// before the signal ends the program as it would have.
std::atomic<const char*> temporaryPicture{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

void removeTemporaryAndEnd(int sig) {
  if (const char* name = temporaryPicture.exchange(nullptr)) ::unlink(name);
  endBySignal(sig);
}

// The handler in place for the ending signals that are not ignored, from
// before the temporary file is made until it is renamed or removed.
class TemporaryRemovedOnSignal {
 public:
  TemporaryRemovedOnSignal() {
    struct sigaction handler {};
    handler.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int sig : ENDING_SIGNALS) sigaddset(&handler.sa_mask, sig);
    for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
      installed_[i] = ::sigaction(ENDING_SIGNALS[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN &&
                      ::sigaction(ENDING_SIGNALS[i], &handler, nullptr) == 0;
    }
  }
  ~TemporaryRemovedOnSignal() {
    temporaryPicture.store(nullptr);
    for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
      if (installed_[i]) ::sigaction(ENDING_SIGNALS[i], &previous_[i], nullptr);
    }
  }
  TemporaryRemovedOnSignal(const TemporaryRemovedOnSignal&) = delete;
  TemporaryRemovedOnSignal& operator=(const TemporaryRemovedOnSignal&) = delete;

 private:
  std::array<struct sigaction, ENDING_SIGNALS.size()> previous_{};
  std::array<bool, ENDING_SIGNALS.size()> installed_{};
};

}  // namespace

void replacePicture(const std::string& out, const PictureWriter& write, const std::string& command) {
  const std::string path = replacedPath(out, command);
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    throw Failure(command + ": " + out + ": is " + fileKind(existing.st_mode) + ", not a regular file");
  }

  std::string name = temporaryTemplate(path);
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const TemporaryRemovedOnSignal removedOnSignal;
  // Made and named for the handler with the signals held, so that none
  // comes between the two.
  EndingSignalsHeld held;
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  const int made = errno;
  if (descriptor >= 0) temporaryPicture.store(buffer.data());
  if (const int sig = held.release()) removeTemporaryAndEnd(sig);
  if (descriptor < 0) throw Failure(command + ": " + out + ": cannot create: " + systemText(made));
  name = buffer.data();

  std::string complaint;
  bool noMemory = false;  // told as the program's end, once the file is gone
  if (::fchmod(descriptor, files::replacementMode(exists ? &existing : nullptr)) != 0) complaint = systemText(errno);
  if (complaint.empty()) {
    try {
      complaint = write(descriptor);
    } catch (const std::bad_alloc&) {
      noMemory = true;
      complaint = "-";
    } catch (const std::exception& failure) {
      complaint = failure.what();
    }
  }
  if (complaint.empty() && ::fsync(descriptor) != 0) complaint = systemText(errno);
  const int closed = files::closeFile(descriptor);
  if (complaint.empty() && closed != 0) complaint = systemText(closed);
  // Renamed or removed out of the handler's reach, with the signals held
  // so that none comes between.
  EndingSignalsHeld heldToTheEnd;
  temporaryPicture.store(nullptr);
  if (complaint.empty() && ::rename(name.c_str(), path.c_str()) != 0) complaint = systemText(errno);
  if (!complaint.empty()) ::unlink(name.c_str());
  if (const int sig = heldToTheEnd.release()) removeTemporaryAndEnd(sig);
  if (noMemory) throw std::bad_alloc();
  if (!complaint.empty()) throw Failure(command + ": " + out + ": cannot write the picture: " + complaint);
}

void writePictureToStandardOutput(const PictureWriter& write, const std::string& command) {
  if (::isatty(STDOUT_FILENO) == 1) {
    throw Failure(command + ": standard output is a terminal; send the picture to a file or a pipe");
  }
  const std::string complaint = write(STDOUT_FILENO);
  if (!complaint.empty()) throw Failure(command + ": standard output: cannot write the picture: " + complaint);
}

}  // namespace levels_tool
