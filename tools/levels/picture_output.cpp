#include "tools/levels/picture_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "tools/levels/level_file.h"
#include "tools/levels/levels_failure.h"

namespace levels_tool {

namespace {

// The file a name stands for: a symbolic link's target where it has one.
std::string replacedPath(const std::string& out) {
  struct stat link {};
  if (::lstat(out.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return out;
  char resolved[PATH_MAX];
  return ::realpath(out.c_str(), resolved) != nullptr ? std::string(resolved) : out;
}

// The permissions a new file gets: what the umask leaves of rw-rw-rw-.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// "folder/.name.XXXXXX" beside the file.
std::string temporaryTemplate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

int closeReporting(int descriptor) { return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno; }

}  // namespace

void replacePicture(const std::string& out, const PictureWriter& write) {
  const std::string path = replacedPath(out);
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    throw Failure("render: " + out + ": is " + fileKind(existing.st_mode) + ", not a regular file");
  }

  std::string name = temporaryTemplate(path);
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) throw Failure("render: " + out + ": cannot create: " + systemText(errno));
  name = buffer.data();

  std::string complaint;
  if (::fchmod(descriptor, exists ? existing.st_mode & 07777 : newFileMode()) != 0) complaint = systemText(errno);
  if (complaint.empty()) complaint = write(descriptor);
  if (complaint.empty() && ::fsync(descriptor) != 0) complaint = systemText(errno);
  const int closed = closeReporting(descriptor);
  if (complaint.empty() && closed != 0) complaint = systemText(closed);
  if (complaint.empty() && ::rename(name.c_str(), path.c_str()) != 0) complaint = systemText(errno);
  if (!complaint.empty()) {
    ::unlink(name.c_str());
    throw Failure("render: " + out + ": cannot write the picture: " + complaint);
  }
}

void writePictureToStandardOutput(const PictureWriter& write) {
  if (::isatty(STDOUT_FILENO) == 1) {
    throw Failure("render: standard output is a terminal; send the picture to a file or a pipe");
  }
  const std::string complaint = write(STDOUT_FILENO);
  if (!complaint.empty()) throw Failure("render: standard output: cannot write the picture: " + complaint);
}

}  // namespace levels_tool
