#include "tools/levels/file_replacement.h"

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
#include <utility>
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

// The temporary files while they exist, a merge's result and its document
// at once. A large file takes a while to write, so an ending signal then is
// likely; the handler removes them before the signal ends the program as it
// would have.
constexpr std::size_t SLOTS = 2;
std::array<std::atomic<const char*>, SLOTS> temporaries{};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");

void removeTemporariesAndEnd(int sig) {
  for (auto& slot : temporaries) {
    if (const char* name = slot.exchange(nullptr)) ::unlink(name);
  }
  endBySignal(sig);
}

// The handler in place for the ending signals that are not ignored while
// any temporary file exists.
class TemporariesRemovedOnSignal {
 public:
  static void enter() {
    if (users_++ > 0) return;
    struct sigaction handler {};
    handler.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int sig : ENDING_SIGNALS) sigaddset(&handler.sa_mask, sig);
    for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
      installed_[i] = ::sigaction(ENDING_SIGNALS[i], nullptr, &previous_[i]) == 0 &&
                      previous_[i].sa_handler != SIG_IGN && ::sigaction(ENDING_SIGNALS[i], &handler, nullptr) == 0;
    }
  }
  static void leave() {
    if (--users_ > 0) return;
    for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
      if (installed_[i]) ::sigaction(ENDING_SIGNALS[i], &previous_[i], nullptr);
    }
  }

 private:
  static inline int users_ = 0;
  static inline std::array<struct sigaction, ENDING_SIGNALS.size()> previous_{};
  static inline std::array<bool, ENDING_SIGNALS.size()> installed_{};
};

int freeSlot() {
  for (std::size_t i = 0; i < SLOTS; ++i) {
    if (temporaries[i].load() == nullptr) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

PendingReplacement::PendingReplacement(const std::string& out, Replacement how, const ContentWriter& write)
    : out_(out), how_(std::move(how)) {
  path_ = how_.followLinks ? replacedPath(out_, how_.command) : out_;
  struct stat existing {};
  const bool exists = (how_.followLinks ? ::stat(path_.c_str(), &existing) : ::lstat(path_.c_str(), &existing)) == 0;
  if (exists && !S_ISREG(existing.st_mode) && (how_.followLinks || !S_ISLNK(existing.st_mode))) {
    throw Failure(how_.command + ": " + out_ + ": is " + fileKind(existing.st_mode) + ", not a regular file");
  }
  const bool replaces = exists && S_ISREG(existing.st_mode);
  const mode_t mode = how_.mode ? *how_.mode : files::replacementMode(replaces ? &existing : nullptr);

  const std::string name = temporaryTemplate(path_);
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  TemporariesRemovedOnSignal::enter();
  int descriptor = -1;
  int made = 0;
  {
    // Made and named for the handler with the signals held, so that none
    // comes between the two.
    EndingSignalsHeld held;
    slot_ = freeSlot();
    descriptor = slot_ < 0 ? -1 : ::mkostemp(buffer.data(), O_CLOEXEC);
    made = slot_ < 0 ? EMFILE : errno;
    if (descriptor >= 0) {
      temporary_ = buffer.data();
      temporaries[static_cast<std::size_t>(slot_)].store(temporary_.c_str());
    }
    if (const int sig = held.release()) removeTemporariesAndEnd(sig);
  }
  if (descriptor < 0) {
    TemporariesRemovedOnSignal::leave();
    throw Failure(how_.command + ": " + out_ + ": cannot create: " + systemText(made));
  }

  std::string complaint;
  bool noMemory = false;  // told as the program's end, once the file is gone
  if (::fchmod(descriptor, mode) != 0) complaint = systemText(errno);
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
  if (complaint.empty()) return;
  discard();
  if (noMemory) throw std::bad_alloc();
  throw Failure(how_.command + ": " + out_ + ": cannot write " + how_.what + ": " + complaint);
}

PendingReplacement::~PendingReplacement() { discard(); }

void PendingReplacement::discard() {
  if (temporary_.empty()) return;
  {
    // Removed out of the handler's reach, with the signals held so that
    // none comes between.
    EndingSignalsHeld held;
    temporaries[static_cast<std::size_t>(slot_)].store(nullptr);
    ::unlink(temporary_.c_str());
    temporary_.clear();
    if (const int sig = held.release()) removeTemporariesAndEnd(sig);
  }
  TemporariesRemovedOnSignal::leave();
}

void PendingReplacement::commit() {
  std::string complaint;
  {
    EndingSignalsHeld held;
    temporaries[static_cast<std::size_t>(slot_)].store(nullptr);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      complaint = systemText(errno);
      ::unlink(temporary_.c_str());
    }
    temporary_.clear();
    if (const int sig = held.release()) removeTemporariesAndEnd(sig);
  }
  TemporariesRemovedOnSignal::leave();
  if (!complaint.empty()) throw Failure(how_.command + ": " + out_ + ": cannot write " + how_.what + ": " + complaint);
}

void replaceFile(const std::string& out, const Replacement& how, const ContentWriter& write) {
  PendingReplacement(out, how, write).commit();
}

}  // namespace levels_tool
