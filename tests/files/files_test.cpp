// Opening and creating by name, positioned transfers, locks over runs of
// bytes and room for a whole write, on real files in a scratch folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "files/file_open.h"
#include "files/positioned_io.h"
#include "files/range_lock.h"
#include "files/room.h"
#include "files/write_all.h"
#include "file_size_limit.h"
#include "fixtures.h"
#include "lock_probe.h"

namespace {

using namespace std::string_literals;

// Reads through stream-buffer iterators, so zero bytes and whitespace come back as they are. A
// file that can't be opened gives an empty string, just as an empty file does.
std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream's destructor flushes and closes, so the bytes are in the file when this returns and a
// descriptor opened next sees them.
void writeFile(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A descriptor closed at the end of the scope.
struct Open {
  explicit Open(const char* name, int flags = O_RDWR) : fd(::open(name, flags | O_CLOEXEC)) {}
  ~Open() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

class Files : public ScratchFolderTest {};

// ---- opening and creating ----

TEST_F(Files, CreatingMakesOnlyWhatIsNotThereYetAlsoBehindALink) {
  const struct {
    const char* what;
    void (*prepare)();
    int error;            // 0: created
    // Null wherever `error` is set. In the link case it names the link's target, since creation
    // has to go through the link.
    const char* created;  // the file that then exists, empty
  } cases[] = {
      {"nothing there", [] {}, 0, "data"},
      {"a file", [] { writeFile("data", "old"); }, EEXIST, nullptr},
      {"a link to a file not there yet", [] { (void)!::symlink("target", "data"); }, 0, "target"},
      {"a link to a file", [] { writeFile("target", "old"), (void)!::symlink("target", "data"); }, EEXIST, nullptr},
      {"a link into a missing folder", [] { (void)!::symlink("none/target", "data"); }, ENOENT, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a clean folder: the "data" that the first one creates would make the next
    // cases' symlink calls fail.
    fresh();
    c.prepare();
    // `prepare` may leave an errno of its own behind, which could pass for createFile's answer.
    errno = 0;
    const int fd = files::createFile("data", O_RDWR | O_CLOEXEC, 0644);
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error);
    if (fd >= 0) {
      struct stat info {};
      EXPECT_EQ(::fstat(fd, &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      ::close(fd);
    }
    if (c.created != nullptr) {
      struct stat info {};
      ASSERT_EQ(::stat(c.created, &info), 0);
      EXPECT_EQ(info.st_size, 0);
    } else if (c.error == EEXIST) {
      // Reading follows links, so in the case of a link to a file this checks the target's bytes.
      EXPECT_EQ(readFile("data"), "old") << "what was there is untouched";
    }
  }
}

TEST_F(Files, AnOpenedOrdinaryFileWaitsAsUsualAndNothingElseDoes) {
  writeFile("file", "x");
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  ASSERT_EQ(::symlink("file", "link"), 0);
  const struct {
    const char* name;
    // Tells of what the open reaches: "link" leads to "file" and counts as regular.
    bool regular;
  } cases[] = {{"file", true}, {"link", true}, {"folder", false}, {"fifo", false}, {"/dev/null", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nobody writes to the fifo, so an open for reading that waits would hang the test here.
    // Read-only, because a folder can't be opened for writing.
    const Open opened(c.name, O_RDONLY | files::OPEN_WITHOUT_WAITING);
    ASSERT_GE(opened.fd, 0);
    struct stat info {};
    ASSERT_EQ(files::settleOpenedFile(opened.fd, info), 0);
    EXPECT_EQ(S_ISREG(info.st_mode), c.regular);
    EXPECT_EQ((::fcntl(opened.fd, F_GETFL) & O_NONBLOCK) == 0, c.regular) << "only an ordinary file's transfers wait";
  }
}

// ---- positioned transfers ----

TEST_F(Files, TransfersMoveTheirBytesAtTheirOffsetAndTellWhereTheyStopped) {
  writeFile("data", "0123456789");
  const Open data("data");
  char bytes[8] = {};
  // Asks for 8 bytes at offset 6 of a 10-byte file, where only 4 are left.
  files::Transfer read = files::readAt(data.fd, bytes, 8, 6);
  EXPECT_EQ(read.done, 4u) << "the end of the file stops a read without an error";
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(bytes, 4), "6789");

  // Starts 2 bytes past the end at 10, and the gap reads as zeros. The `s` literal below keeps
  // those zeros in the expected string, where a plain C string would end at the first.
  const files::Transfer written = files::writeAt(data.fd, "abc", 3, 12);
  EXPECT_EQ(written.done, 3u);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(readFile("data"), "0123456789\0\0abc"s);

  const Open readOnly("data", O_RDONLY);
  const files::Transfer refused = files::writeAt(readOnly.fd, "x", 1, 0);
  EXPECT_EQ(refused.done, 0u);
  EXPECT_EQ(refused.error, EBADF);
}

TEST_F(Files, AShortWriteTellsHowFarItGot) {
  writeFile("data", "0123456789");
  // Declared outside the block so that the result outlives the limit and the descriptor, and the
  // checks run after both are gone.
  files::Transfer written;
  {
    const FileSizeLimit limit(12);
    if (!limit.set()) GTEST_SKIP() << "no file-size limit here";
    const Open data("data");
    // With the limit at 12, offsets 8 to 11 take "abcd", and "ef" would start at the limit. The
    // error comes along with the 4 bytes done, not instead of them.
    written = files::writeAt(data.fd, "abcdef", 6, 8);
  }
  EXPECT_EQ(written.done, 4u);
  EXPECT_EQ(written.error, EFBIG);
  EXPECT_EQ(readFile("data"), "01234567abcd");
}

// Every write loop's rules, by what the system's calls answer in turn:
// a count taken, or -1 with an error number.
TEST(WriteRules, InterruptedCallsGoOnPartsAddUpAndNothingTakenIsNoRoom) {
  struct Answer {
    ssize_t result;
    int error;
  };
  const struct {
    const char* what;
    std::vector<Answer> answers;
    std::size_t done;
    int error;
    int calls;
  } cases[] = {
      {"all at once", {{10, 0}}, 10, 0, 1},
      {"in parts, interrupted between", {{3, 0}, {-1, EINTR}, {-1, EINTR}, {7, 0}}, 10, 0, 4},
      {"nothing taken", {{4, 0}, {0, 0}}, 4, ENOSPC, 2},
      {"an error", {{-1, EINTR}, {-1, EIO}}, 0, EIO, 2},
      {"no room for the rest", {{6, 0}, {-1, ENOSPC}}, 6, ENOSPC, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    std::vector<std::size_t> offsets;
    const files::Transfer sent = files::writeEvery(10, [&](std::size_t done) {
      offsets.push_back(done);
      // `at` throws when the loop makes more calls than the case has answers, which fails the test
      // instead of reading past the vector.
      const Answer& answer = c.answers.at(static_cast<std::size_t>(calls++));
      // Set on success too, to 0. The ENOSPC expected after a result of 0 therefore has to come
      // from writeEvery itself, not from errno.
      errno = answer.error;
      return answer.result;
    });
    EXPECT_EQ(sent.done, c.done);
    EXPECT_EQ(sent.error, c.error);
    EXPECT_EQ(calls, c.calls);
    // Replays the answers to get the offset each call should have been given: 3, EINTR, EINTR, 7
    // gives 0, 3, 3, 3.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_EQ(offsets[i], expected) << "call " << i << " goes on where the last one stopped";
      if (c.answers[i].result > 0) expected += static_cast<std::size_t>(c.answers[i].result);
    }
  }
}

TEST(WriteRules, GoOnIsAskedWheneverBytesAreLeftAndCanStopTheLoop) {
  int asked = 0;
  // Every call is interrupted, so nothing but the last argument can end this loop: it says yes
  // twice and no the third time.
  const files::Transfer sent = files::writeEvery(
      10,
      [](std::size_t) {
        errno = EINTR;
        return ssize_t{-1};
      },
      [&] { return ++asked < 3; });
  EXPECT_EQ(asked, 3) << "after each interrupted call";
  EXPECT_EQ(sent.done, 0u);
  EXPECT_EQ(sent.error, 0) << "stopped, not failed";
}

// ---- locks ----

TEST_F(Files, ALockHoldsExactlyItsBytesUntilUnlockedOrClosed) {
  writeFile("data", std::string(300, 'x'));
  {
    const Open data("data");
    // Locks bytes 100 to 188, since 100 + 89 = 189 is the first byte after the run. The probes at
    // 99, 100, 188 and 189 test both edges.
    ASSERT_EQ(files::lockRange(data.fd, 100, 89, files::LockKind::Write), 0);
    EXPECT_FALSE(heldAgainstOthers("data", 99, 1));
    EXPECT_TRUE(heldAgainstOthers("data", 100, 1));
    EXPECT_TRUE(heldAgainstOthers("data", 188, 1));
    EXPECT_FALSE(heldAgainstOthers("data", 189, 1));
    EXPECT_TRUE(heldAgainstOthers("data", 150, 1, F_RDLCK)) << "a write lock keeps readers out";
    files::unlockRange(data.fd, 100, 89);
    EXPECT_FALSE(heldAgainstOthers("data", 100, 89));

    ASSERT_EQ(files::lockRange(data.fd, 10, 5, files::LockKind::Read), 0);
    EXPECT_FALSE(heldAgainstOthers("data", 10, 5, F_RDLCK)) << "readers share";
    EXPECT_TRUE(heldAgainstOthers("data", 12, 1, F_WRLCK));
    // In fcntl's locks a length of 0 means "to the end of the file and beyond", so an empty run
    // must not be handed on as it is. The probe starts at 20 to stay clear of the read lock on 10
    // to 14.
    EXPECT_EQ(files::lockRange(data.fd, 0, 0, files::LockKind::Write), 0);
    EXPECT_FALSE(heldAgainstOthers("data", 20, 280)) << "an empty run locks nothing";
  }
  EXPECT_FALSE(heldAgainstOthers("data", 10, 5)) << "the close lets go";
}

TEST_F(Files, ALockThatDoesNotWaitIsRefusedWhileAnotherHoldsAnyOfItsBytes) {
  writeFile("data", std::string(300, 'x'));
  // Two separate opens in one process must conflict here, so a lock has to belong to the open
  // file. Classic per-process record locks would let both through.
  const Open holder("data"), other("data");
  ASSERT_EQ(files::lockRange(holder.fd, 100, 89, files::LockKind::Read), 0);
  // Runs from 188 to 237 and shares just byte 188 with the holder's lock, which is enough to be
  // refused.
  EXPECT_EQ(files::lockRangeIfFree(other.fd, 188, 50, files::LockKind::Write), EAGAIN);
  EXPECT_EQ(files::lockRangeIfFree(other.fd, 150, 10, files::LockKind::Read), 0) << "readers share";
  // Covers 189 to 1188, far past the file's 300 bytes, as a lock may lie beyond the end. The probe
  // below reaches exactly to its last byte.
  EXPECT_EQ(files::lockRangeIfFree(other.fd, 189, 1000, files::LockKind::Write), 0);
  EXPECT_TRUE(heldAgainstOthers("data", 1000, 189));
}

// Atomic because the waiting thread counts while the test's thread reads.
std::atomic<int> interruptions{0};
void countInterruption() { ++interruptions; }
// Does nothing, but must be installed: SIGUSR1's default action would end the process, and an
// ignored signal would not interrupt the wait.
extern "C" void ignoreSignal(int) {}

// Whether some open file waits for a lock on the file `name` names.
bool someoneWaitsOn(const char* name) {
  struct stat info {};
  if (::stat(name, &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    // In /proc/locks an arrow marks a request still waiting; lines without one are locks already
    // held.
    if (line.find("->") == std::string::npos) continue;
    // The inode number comes last in "major:minor:inode". The colon and the space around it keep
    // inode 234 from matching 1234.
    if (line.find(":" + std::to_string(info.st_ino) + " ") != std::string::npos) return true;
  }
  return false;
}

// Polls every 2 ms for up to 10 seconds. The condition is called again and again, so any side
// effect in it repeats.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(Files, AWaitForALockGivesWayToASignalAndThenWaitsOn) {
  writeFile("data", std::string(200, 'x'));
  struct sigaction action {}, previous {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: the wait is cut short
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  interruptions = 0;

  const Open holder("data");
  ASSERT_EQ(files::lockRange(holder.fd, 50, 10, files::LockKind::Write), 0);
  // Stays -1 until lockRange returns, which is how the test later tells that the waiter is still
  // blocked.
  std::atomic<int> result{-1};
  std::thread waiter([&] {
    const Open data("data");
    // Wants 55 to 64, which overlaps the holder's 50 to 59, so it has to wait.
    result = files::lockRange(data.fd, 55, 10, files::LockKind::Write, countInterruption);
  });
  ASSERT_TRUE(eventually([] { return someoneWaitsOn("data"); }));
  EXPECT_EQ(interruptions, 1) << "once before the wait";
  // Sends the signal anew on each poll, because one that arrives while the waiter is outside the
  // blocking call cuts nothing short.
  EXPECT_TRUE(eventually([&] {
    ::pthread_kill(waiter.native_handle(), SIGUSR1);
    return interruptions > 1;
  }));
  ASSERT_TRUE(eventually([] { return someoneWaitsOn("data"); })) << "waiting again after the signal";
  EXPECT_EQ(result, -1);
  // Must come before the join, which would otherwise wait forever for a thread that waits for this
  // lock.
  files::unlockRange(holder.fd, 50, 10);
  waiter.join();
  EXPECT_EQ(result, 0);
  ::sigaction(SIGUSR1, &previous, nullptr);
}

// ---- room for a whole write ----

TEST_F(Files, ReservingRoomGrowsTheFileOverTheRunAndKeepsItsBytes) {
  writeFile("data", "0123456789");
  {
    const Open data("data");
    // The run 8 to 13 ends at 14, so the 10-byte file grows by 4 zeros while "89", inside the run,
    // stays.
    ASSERT_EQ(files::reserveRoom(data.fd, 8, 6), 0);
  }
  EXPECT_EQ(readFile("data"), "0123456789\0\0\0\0"s);
}

TEST_F(Files, NoRoomPastTheLimitChangesNothing) {
  writeFile("data", "0123456789");
  int error = 0;
  {
    const FileSizeLimit limit(12);
    if (!limit.set()) GTEST_SKIP() << "no file-size limit here";
    const Open data("data");
    // The run would end at 14, past the limit of 12. The file must stay at 10 bytes, not grow as
    // far as the limit allows.
    error = files::reserveRoom(data.fd, 8, 6);
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(readFile("data"), "0123456789");
}

TEST_F(Files, OldBytesGoBackAfterAShortWrite) {
  const struct {
    const char* what;
    off_t offset;
    bool othersBeyond;  // another writer wrote past the run meanwhile
    std::string after;  // what the file holds once the old bytes are back
  } cases[] = {
      {"a run inside the file", 2, false, "0123456789"},
      {"a run past the end: cut back", 8, false, "0123456789"},
      {"another writer beyond the run: zeros past the old end", 8, true, "0123456789\0\0\0\0\0\0\0\0\0\0Z"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    writeFile("data", "0123456789");
    const Open data("data");
    files::OldBytes old;
    // Has to come before the write, while the old bytes and the old end can still be seen. For the
    // run at 8 only "89" exists to be kept.
    ASSERT_EQ(files::keepOldBytes(data.fd, c.offset, 6, old), 0);
    // The first bytes of the write got in, then the disk was full.
    ASSERT_EQ(files::writeAt(data.fd, "abcd", 4, c.offset).error, 0);
    if (c.othersBeyond) {
      // Makes the file 21 bytes long. Cutting it back to 10 would now lose the "Z", so offsets 10
      // to 19 are expected as zeros instead.
      ASSERT_EQ(files::writeAt(data.fd, "Z", 1, 20).error, 0);
    }
    // Takes the whole run's length, 6 as in keepOldBytes, not the 4 bytes that got in.
    EXPECT_EQ(files::putBackOldBytes(data.fd, old, 6), 0);
    EXPECT_EQ(readFile("data"), c.after);
  }
}

}  // namespace
