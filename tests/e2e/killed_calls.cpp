// Preloaded into gravlin-levels by the tests of its promises under a kill:
// it sees every call that changes the file system (a write to a file,
// copy_file_range, posix_fallocate, fallocate, ftruncate, fsync, fdatasync,
// sync_file_range, syncfs, an open that creates, mkostemp, rename, unlink),
// numbers them from 1, and
//   GRAVLIN_CALL_LOG=PATH: appends a line for each to PATH, "N KIND PATH
//     OFFSET LENGTH", and "- report 2 0 LENGTH" for a write to standard
//     error, which changes no file but tells that the command is done;
//   GRAVLIN_KILL_AT=N: ends the program by SIGKILL just before call N;
//   GRAVLIN_TEAR_AT=N: call N, a pwrite, writes its bytes up to the first
//     page boundary after its first byte (half of them where none lies
//     within), then ends the program by SIGKILL, as a kill or a power cut
//     tears a write between two pages;
//   GRAVLIN_NO_LOCKS=1: every record lock is refused with ENOLCK, as on a
//     file system that keeps none.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long PAGE = 4096;

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using Write = ssize_t (*)(int, const void*, size_t);
using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Open = int (*)(const char*, int, ...);
using Openat = int (*)(int, const char*, int, ...);

long number(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atol(value) : 0;
}

long callsSeen = 0;

void pathOf(int descriptor, char* path, std::size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = ::readlink(link, path, size - 1);
  path[length > 0 ? length : 0] = '\0';
}

const char* logName() {
  static const char* name = std::getenv("GRAVLIN_CALL_LOG");
  return name;
}

void log(const char* line) {
  const char* name = logName();
  if (name == nullptr) return;
  static const auto openLog = real<Open>("open");
  static const auto writeLog = real<Write>("write");
  const int descriptor = openLog(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  (void)!writeLog(descriptor, line, std::strlen(line));
  ::close(descriptor);
}

// One more call that changes the file system: logged, and the kill before
// it where it is the one asked for.
void call(const char* kind, const char* path, long long offset, long long length) {
  ++callsSeen;
  if (logName() != nullptr) {
    char line[4352];
    std::snprintf(line, sizeof line, "%ld %s %s %lld %lld\n", callsSeen, kind, path, offset, length);
    log(line);
  }
  static const long killAt = number("GRAVLIN_KILL_AT");
  if (callsSeen == killAt) ::kill(::getpid(), SIGKILL);
}

void callOn(const char* kind, int descriptor, long long offset, long long length) {
  char path[4096] = "";
  // Only for the log: a kill needs no name, and each costs a call.
  if (logName() != nullptr) pathOf(descriptor, path, sizeof path);
  call(kind, path, offset, length);
}

bool regularFile(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

extern "C" ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t offset) {
  static const auto realPwrite = real<Pwrite>("pwrite");
  static const long tearAt = number("GRAVLIN_TEAR_AT");
  callOn("write", descriptor, offset, static_cast<long long>(length));
  if (callsSeen == tearAt) {
    const off_t boundary = (offset / PAGE + 1) * PAGE;
    const auto first = static_cast<size_t>(boundary < offset + static_cast<off_t>(length) ? boundary - offset : length / 2);
    (void)!realPwrite(descriptor, bytes, first, offset);
    ::kill(::getpid(), SIGKILL);
  }
  return realPwrite(descriptor, bytes, length, offset);
}

extern "C" ssize_t write(int descriptor, const void* bytes, size_t length) {
  static const auto realWrite = real<Write>("write");
  if (descriptor == STDERR_FILENO) {
    char line[64];
    std::snprintf(line, sizeof line, "- report 2 0 %zu\n", length);
    log(line);
  } else if (regularFile(descriptor)) {
    callOn("write", descriptor, static_cast<long long>(::lseek(descriptor, 0, SEEK_CUR)), static_cast<long long>(length));
  }
  return realWrite(descriptor, bytes, length);
}

// Bytes the kernel copies into a file change it as a write does.
extern "C" ssize_t copy_file_range(int from, off64_t* fromOffset, int to, off64_t* toOffset, size_t length,
                                   unsigned flags) {
  static const auto realCopy = real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
  const long long at = toOffset != nullptr ? *toOffset : static_cast<long long>(::lseek(to, 0, SEEK_CUR));
  callOn("copy", to, at, static_cast<long long>(length));
  return realCopy(from, fromOffset, to, toOffset, length, flags);
}

extern "C" int posix_fallocate(int descriptor, off_t offset, off_t length) {
  static const auto realFallocate = real<int (*)(int, off_t, off_t)>("posix_fallocate");
  callOn("fallocate", descriptor, offset, length);
  return realFallocate(descriptor, offset, length);
}

extern "C" int fallocate(int descriptor, int mode, off_t offset, off_t length) {
  static const auto realFallocate = real<int (*)(int, int, off_t, off_t)>("fallocate");
  callOn("fallocate", descriptor, offset, length);
  return realFallocate(descriptor, mode, offset, length);
}

extern "C" int ftruncate(int descriptor, off_t length) {
  static const auto realTruncate = real<int (*)(int, off_t)>("ftruncate");
  callOn("truncate", descriptor, length, 0);
  return realTruncate(descriptor, length);
}

extern "C" int fsync(int descriptor) {
  static const auto realSync = real<int (*)(int)>("fsync");
  callOn("sync", descriptor, 0, 0);
  return realSync(descriptor);
}

extern "C" int fdatasync(int descriptor) {
  static const auto realSync = real<int (*)(int)>("fdatasync");
  callOn("sync", descriptor, 0, 0);
  return realSync(descriptor);
}

// Only starts the write-back: logged apart from the syncs, which put a file
// on disk.
extern "C" int sync_file_range(int descriptor, off64_t offset, off64_t length, unsigned flags) {
  static const auto realSync = real<int (*)(int, off64_t, off64_t, unsigned)>("sync_file_range");
  callOn("writeback", descriptor, offset, length);
  return realSync(descriptor, offset, length, flags);
}

extern "C" int syncfs(int descriptor) {
  static const auto realSync = real<int (*)(int)>("syncfs");
  callOn("syncfs", descriptor, 0, 0);
  return realSync(descriptor);
}

namespace {

// The mode an open that creates passes last; an open that creates is a
// call of its own.
mode_t creating(const char* path, int flags, va_list arguments) {
  if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return 0;
  call("create", path, 0, 0);
  return static_cast<mode_t>(va_arg(arguments, unsigned));
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  static const auto realOpen = real<Open>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = creating(path, flags, arguments);
  va_end(arguments);
  return realOpen(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
  static const auto realOpenat = real<Openat>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = creating(path, flags, arguments);
  va_end(arguments);
  return realOpenat(folder, path, flags, mode);
}

extern "C" int mkostemp(char* pattern, int flags) {
  static const auto realMake = real<int (*)(char*, int)>("mkostemp");
  call("create", pattern, 0, 0);
  return realMake(pattern, flags);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto realRename = real<int (*)(const char*, const char*)>("rename");
  char paths[8192];
  std::snprintf(paths, sizeof paths, "%s>%s", from, to);
  call("rename", paths, 0, 0);
  return realRename(from, to);
}

extern "C" int unlink(const char* path) {
  static const auto realUnlink = real<int (*)(const char*)>("unlink");
  call("unlink", path, 0, 0);
  return realUnlink(path);
}

extern "C" int fcntl(int descriptor, int command, ...) {
  static const auto realFcntl = real<int (*)(int, int, ...)>("fcntl");
  static const bool noLocks = number("GRAVLIN_NO_LOCKS") != 0;
  va_list arguments;
  va_start(arguments, command);
  const auto argument = va_arg(arguments, unsigned long);
  va_end(arguments);
  const bool locks = command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_SETLK || command == F_SETLKW;
  if (noLocks && locks) {
    errno = ENOLCK;
    return -1;
  }
  return realFcntl(descriptor, command, argument);
}
