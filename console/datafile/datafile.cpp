#include "console/datafile/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "console/core/console_instance.h"
#include "console/core/program_end.h"
#include "files/file_open.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "files/room.h"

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
  // Where the file system could not reserve room for a save: the bytes it
  // replaces, put back if the disk fills up halfway.
  bool oldBytesKept = false;
  files::OldBytes oldBytes;
  std::size_t reservedLength = 0;
  // Where room was reserved for a save: the file's length before it, where
  // the room ends, and how far the words written reach, so that a failed
  // write gives back the room past them.
  off_t sizeBeforeRoom = -1;
  off_t roomOffset = 0;
  off_t roomEnd = 0;
  off_t wordsEnd = 0;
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

// A FIFO without a partner cannot hold the open (and the whole editor)
// until some other program comes along.
constexpr int OPEN_FLAGS = O_CLOEXEC | O_NOCTTY | files::OPEN_WITHOUT_WAITING;

int openRetrying(const char* name, int flags) { return files::openRetrying(name, flags | OPEN_FLAGS); }

// After a refused open: the name is there but is no ordinary file. Opening
// a socket, or a FIFO for writing while nobody reads it, fails with ENXIO,
// which would otherwise read as a drive that is not ready.
bool foreignFileNamed(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0 && !S_ISREG(info.st_mode);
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

// After a failed write of a save for which room was reserved: the words
// written stay, so the file ends where it ended, or after them, whichever is
// later.
void giveBackRoom() {
  if (dataFile.sizeBeforeRoom < 0) return;
  files::OldBytes room;
  room.offset = dataFile.roomOffset;
  room.size = std::max(dataFile.sizeBeforeRoom, dataFile.wordsEnd);
  files::putBackShortWrite(dataFile.descriptor, room, false, static_cast<std::size_t>(dataFile.roomEnd - room.offset), 0);
}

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
  if (descriptor >= 0) files::closeFile(descriptor);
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
    const int created = files::createFile(path.c_str(), O_WRONLY | OPEN_FLAGS, 0666);
    if (created < 0) {
      const int error = errno;
      if (error != EEXIST) errorStop(dataFailureText(error, DataCall::Create), where);
    } else if (const int error = files::closeFile(created); error != 0) {
      errorStop(dataFailureText(error, DataCall::Close), where);
    }
    descriptor = openWithFallback(path.c_str(), file);
  }
  if (descriptor < 0) {
    const int error = errno;
    if (foreignFileNamed(path.c_str())) errorStop(PATH_ACCESS_ERROR, where);
    errorStop(dataFailureText(error, DataCall::Open), where);
  }
  // Only an ordinary file holds levels: a FIFO, a socket or a device of that
  // name (also behind a symbolic link) is refused before any byte moves.
  // Transfers then wait for the file as usual; only the open had to give way.
  if (struct stat info {}; files::settleOpenedFile(descriptor, info) != 0 || !S_ISREG(info.st_mode)) {
    files::closeFile(descriptor);
    errorStop(PATH_ACCESS_ERROR, where);
  }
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
  const files::Transfer written = files::writeAt(dataFile.descriptor, bytes, sizeof bytes, offsetOf(position));
  const off_t wordEnd = offsetOf(position) + static_cast<off_t>(written.done);
  if (written.done > 0) dataFile.wordsEnd = std::max(dataFile.wordsEnd, wordEnd);
  if (written.error == 0) return;
  giveBackRoom();
  if (diskFull(written.error)) {
    // Where no room could be reserved, the words of this save written so far
    // go back out; file 1 is free again before the report.
    // Any byte of the held words may have changed.
    if (dataFile.oldBytesKept) {
      files::putBackShortWrite(dataFile.descriptor, dataFile.oldBytes, true, dataFile.reservedLength,
                               dataFile.reservedLength);
    }
    closeDataQuietly();
    errorStop(DISK_FULL, where);
  }
  errorStop(dataFailureText(written.error, DataCall::Write), where);
}

std::int16_t getWord(std::int32_t position, console::CallSite where) {
  using namespace console;
  if (position < 1) errorStop(BAD_RECORD_NUMBER, where);
  requireOpen(where);
  if (dataFile.access == Access::WriteOnly) errorStop(PATH_ACCESS_ERROR, where);
  // Bytes at or past the end count as 0.
  unsigned char bytes[2] = {0, 0};
  const files::Transfer read = files::readAt(dataFile.descriptor, bytes, sizeof bytes, offsetOf(position));
  if (read.error != 0) errorStop(dataFailureText(read.error, DataCall::Read), where);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

namespace {

// Locks the bytes of the words first..last of file 1 and gives them; false
// when there is nothing to hold, because the transfers will report the
// positions, the closed file or the access themselves.
bool holdWords(std::int32_t first, std::int32_t last, files::LockKind kind, const console::CallSite& where,
               off_t& offset, off_t& length) {
  using namespace console;
  const Access refused = kind == files::LockKind::Write ? Access::ReadOnly : Access::WriteOnly;
  if (first < 1 || last < first || dataFile.descriptor < 0 || dataFile.access == refused) return false;
  offset = offsetOf(first);
  length = offsetOf(last) + 2 - offset;
  if (const int error = files::lockRange(dataFile.descriptor, offset, length, kind, actOnSignals)) {
    errorStop(dataFailureText(error, kind == files::LockKind::Write ? DataCall::Write : DataCall::Read), where);
  }
  return true;
}

}  // namespace

void lockReserveOrKeep(std::int32_t first, std::int32_t last, console::CallSite where) {
  using namespace console;
  off_t offset = 0, length = 0;
  if (!holdWords(first, last, files::LockKind::Write, where, offset, length)) return;
  struct stat before {};
  const bool measured = ::fstat(dataFile.descriptor, &before) == 0;
  const int error = files::reserveRoom(dataFile.descriptor, offset, length);
  if (error == 0) {
    if (measured) dataFile.sizeBeforeRoom = before.st_size;
    dataFile.roomOffset = offset;
    dataFile.roomEnd = offset + length;
    return;
  }
  if (files::cannotReserve(error)) {
    if (dataFile.access == Access::WriteOnly) return;  // nothing to keep them with
    try {
      if (files::keepOldBytes(dataFile.descriptor, offset, static_cast<std::size_t>(length), dataFile.oldBytes) != 0) {
        return;  // the transfers will meet it
      }
    } catch (const std::bad_alloc&) {
      errorStop(OUT_OF_MEMORY, where);
    }
    dataFile.oldBytesKept = true;
    dataFile.reservedLength = static_cast<std::size_t>(length);
    return;
  }
  if (diskFull(error)) {
    closeDataQuietly();
    errorStop(DISK_FULL, where);
  }
  errorStop(dataFailureText(error, DataCall::Write), where);
}

void lockForReading(std::int32_t first, std::int32_t last, console::CallSite where) {
  off_t offset = 0, length = 0;
  holdWords(first, last, files::LockKind::Read, where, offset, length);
}

void closeData(console::CallSite where) {
  using namespace console;
  if (dataFile.descriptor < 0) return;
  const int descriptor = dataFile.descriptor;
  dataFile = DataFile{};
  if (const int error = files::closeFile(descriptor); error != 0) {
    errorStop(dataFailureText(error, DataCall::Close), where);
  }
}
