#include "console/datafile/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "console/core/program_end.h"

namespace console {

namespace {

enum class Access { ReadWrite, WriteOnly, ReadOnly };

// File 1. Nothing is buffered here: every word goes straight to the system.
struct DataFile {
  int descriptor = -1;
  Access access = Access::ReadWrite;
  // Opened for reading only because the medium itself refused writing, so a
  // later write is reported as the medium's refusal, not as the file's mode.
  bool writeProtectedMedium = false;
};

DataFile dataFile;

struct Cause {
  int error;
  std::string_view text;
};

// Error numbers to the texts the error stop shows; anything missing here is
// a refusal of access.
constexpr Cause CAUSES[] = {
    {ENOENT, PATH_NOT_FOUND},
    {ENOTDIR, PATH_NOT_FOUND},
    {ELOOP, PATH_NOT_FOUND},
    {ENAMETOOLONG, PATH_NOT_FOUND},
    // At creation: the directory has no room for another entry.
    {ENOSPC, TOO_MANY_FILES},
    {EDQUOT, TOO_MANY_FILES},
    {EMFILE, TOO_MANY_FILES},
    {ENFILE, TOO_MANY_FILES},
    // Held or locked by another program, or a write-protected medium.
    {EBUSY, PERMISSION_DENIED},
    {ETXTBSY, PERMISSION_DENIED},
    {EAGAIN, PERMISSION_DENIED},
    {EWOULDBLOCK, PERMISSION_DENIED},
    {EROFS, PERMISSION_DENIED},
    {EIO, DEVICE_IO_ERROR},
    {ENXIO, DISK_NOT_READY},
    {ENODEV, DISK_NOT_READY},
#ifdef ENOMEDIUM
    {ENOMEDIUM, DISK_NOT_READY},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, DISK_MEDIA_ERROR},
#endif
    {ENOMEM, OUT_OF_MEMORY},
};

// On a write (and on the close that may complete one) these mean the data
// did not fit.
bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Errors after which a narrower access may still be granted.
bool accessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Non-blocking, so that a FIFO without a partner cannot hold the open (and
// the whole editor) until some other program comes along.
int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int descriptor = ::open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

// Only an ordinary file holds levels: a FIFO, a socket or a device of that
// name (also behind a symbolic link) is refused before any byte moves.
bool ordinaryFile(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// After a refused open: the name is there but is no ordinary file. Opening
// a socket, or a FIFO for writing while nobody reads it, fails with ENXIO,
// which would otherwise read as a drive that is not ready.
bool foreignFileNamed(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0 && !S_ISREG(info.st_mode);
}

// Close a descriptor; an interrupted close has still released it, and
// closing it again could hit a descriptor opened since. Gives the error
// number, 0 on success.
int closeDescriptor(int descriptor) {
  if (::close(descriptor) == 0 || errno == EINTR) return 0;
  return errno;
}

// Read-write, else write-only, else read-only while access rights are what
// refuses. On failure -1 with errno from the last attempt.
int openWithFallback(const char* name, DataFile& file) {
  static constexpr struct {
    int flags;
    Access access;
  } ATTEMPTS[] = {{O_RDWR, Access::ReadWrite}, {O_WRONLY, Access::WriteOnly}, {O_RDONLY, Access::ReadOnly}};
  file.writeProtectedMedium = false;
  for (const auto& attempt : ATTEMPTS) {
    const int descriptor = openRetrying(name, attempt.flags);
    if (descriptor >= 0) {
      file.access = attempt.access;
      return descriptor;
    }
    if (!accessRefused(errno)) return -1;
    if (errno == EROFS) file.writeProtectedMedium = true;
  }
  return -1;
}

void requireOpen(const console::CallSite& where) {
  if (dataFile.descriptor < 0) errorStop(BAD_FILE_NAME_OR_NUMBER, where);
}

// Byte offset of a 1-based position, computed wide so the last position
// and the byte after it stay representable.
off_t offsetOf(std::int32_t position) { return static_cast<off_t>(position) - 1; }

}  // namespace

std::string_view dataFailureText(int error, DataCall call) {
  if ((call == DataCall::Write || call == DataCall::Close) && diskFull(error)) return DISK_FULL;
  for (const Cause& cause : CAUSES) {
    if (cause.error == error) return cause.text;
  }
  return PATH_ACCESS_ERROR;
}

bool dataFileOpen() { return dataFile.descriptor >= 0; }

void closeDataQuietly() {
  const int descriptor = dataFile.descriptor;
  dataFile = DataFile{};
  if (descriptor >= 0) closeDescriptor(descriptor);
}

}  // namespace console

using console::DataCall;

void openData(std::string_view name, console::CallSite where) {
  using namespace console;
  // Whatever ends the program from here on closes file 1 on its way out.
  atStop(closeDataQuietly);
  if (dataFile.descriptor >= 0) errorStop(FILE_ALREADY_OPEN, where);
  // A name with a NUL would silently open a shorter name.
  if (name.find('\0') != std::string_view::npos) errorStop(PATH_ACCESS_ERROR, where);
  std::string path;
  try {
    path.assign(name);
  } catch (const std::bad_alloc&) {
    errorStop(OUT_OF_MEMORY, where);
  }

  DataFile file;
  int descriptor = openWithFallback(path.c_str(), file);
  if (descriptor < 0 && errno == ENOENT) {
    // Missing: create it empty as an ordinary file, then open it as an
    // existing one. Someone else creating it in between is just as good.
    const int created = openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (created < 0) {
      const int error = errno;
      if (error != EEXIST) errorStop(dataFailureText(error, DataCall::Create), where);
    } else if (const int error = closeDescriptor(created); error != 0) {
      errorStop(dataFailureText(error, DataCall::Close), where);
    }
    descriptor = openWithFallback(path.c_str(), file);
  }
  if (descriptor < 0) {
    const int error = errno;
    if (foreignFileNamed(path.c_str())) errorStop(PATH_ACCESS_ERROR, where);
    errorStop(dataFailureText(error, DataCall::Open), where);
  }
  if (!ordinaryFile(descriptor)) {
    closeDescriptor(descriptor);
    errorStop(PATH_ACCESS_ERROR, where);
  }
  // Transfers wait for the file as usual; only the open had to give way.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags != -1) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  file.descriptor = descriptor;
  dataFile = file;
}

void putWord(std::int32_t position, std::int16_t value, console::CallSite where) {
  using namespace console;
  if (position < 1) errorStop(BAD_RECORD_NUMBER, where);
  requireOpen(where);
  if (dataFile.access == Access::ReadOnly) {
    errorStop(dataFile.writeProtectedMedium ? PERMISSION_DENIED : PATH_ACCESS_ERROR, where);
  }
  const auto bits = static_cast<std::uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(bits & 0xFF), static_cast<unsigned char>(bits >> 8)};
  const off_t offset = offsetOf(position);
  std::size_t written = 0;
  while (written < sizeof bytes) {
    const ssize_t n = ::pwrite(dataFile.descriptor, bytes + written, sizeof bytes - written,
                               offset + static_cast<off_t>(written));
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing has found no room.
    const int error = n == 0 ? ENOSPC : errno;
    if (diskFull(error)) {
      // File 1 is free again before the report; a byte already written stays.
      closeDataQuietly();
      errorStop(DISK_FULL, where);
    }
    errorStop(dataFailureText(error, DataCall::Write), where);
  }
}

std::int16_t getWord(std::int32_t position, console::CallSite where) {
  using namespace console;
  if (position < 1) errorStop(BAD_RECORD_NUMBER, where);
  requireOpen(where);
  if (dataFile.access == Access::WriteOnly) errorStop(PATH_ACCESS_ERROR, where);
  // Bytes at or past the end count as 0.
  unsigned char bytes[2] = {0, 0};
  const off_t offset = offsetOf(position);
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::pread(dataFile.descriptor, bytes + got, sizeof bytes - got, offset + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      errorStop(dataFailureText(errno, DataCall::Read), where);
    }
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

void closeData(console::CallSite where) {
  using namespace console;
  if (dataFile.descriptor < 0) return;
  const int descriptor = dataFile.descriptor;
  dataFile = DataFile{};
  if (const int error = closeDescriptor(descriptor); error != 0) {
    errorStop(dataFailureText(error, DataCall::Close), where);
  }
}
