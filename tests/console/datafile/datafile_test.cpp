// Words at 1-based positions of the data file, and every way opening,
// writing, reading and closing it can fail.
#include "console/datafile/datafile.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/memory_device.h"
#include "error_stop_report.h"
#include "fixtures.h"
#include "lock_probe.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* NAME = "gravlin.bin";
// The customary number of the user nobody on Linux, used below for both the user and the group.
constexpr uid_t NOBODY = 65534;

// Notes, when the error stop starts its report, whether file 1 was still open.
class ReportProbe : public console::MemoryDevice {
 public:
  // Empty until the first write to standard output. Later writes do not change it, so it keeps the
  // state at the start of the report.
  std::optional<bool> openAtReport;
  bool writeStandardOutput(std::string_view bytes) override {
    if (!openAtReport) openAtReport = console::dataFileOpen();
    return MemoryDevice::writeStandardOutput(bytes);
  }
};

// Gives an empty string for a missing file as well as for an empty one, so tests that care about
// the difference ask the file system.
std::string readFile(const char* name = NAME) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates and rewrites the file in place. A descriptor that already has it open therefore sees
// the new bytes, which the test of fresh reads depends on.
void writeFile(const std::string& bytes, const char* name = NAME) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh, empty current directory and console for every test; file 1 closed.
class DataFile : public ScratchFolderTest {
 protected:
  // The base goes first, since it prepares the folder and a console; the probe is then installed
  // as the device and both pointers are set to it. Output counts as redirected, so reports go to
  // standard output, where the probe notices them, and no key is waited for.
  void fresh() override {
    ScratchFolderTest::fresh();
    device = &installMemoryDevice<ReportProbe>();
    ScratchFolderTest::device = device;
    device->outputConsole = false;
    directory = folder;
  }

  // Drops the device's record of a previous error stop.
  void forgetReport() {
    device->standardOutput.clear();
    device->openAtReport.reset();
  }

  // Hides the base's pointer of the same name, giving the tests access to openAtReport. fresh()
  // must keep the two pointing at the same device.
  ReportProbe* device = nullptr;
  fs::path directory;
};

// ---- word transfers ----

TEST_F(DataFile, WritesAreLittleEndianAndTouchOnlyTheirTwoBytes) {
  const std::string quad = "\xAA\xBB\xCC\xDD";
  // A position p stands for the bytes at offsets p - 1 and p. Writing 258, which is 0x0102, at
  // position 3 of an empty file puts 02 at offset 2 and 01 at offset 3, with zeros before them.
  // Strings that contain a zero byte need the s suffix, or they would be cut short at it.
  const struct {
    std::string before;
    std::int32_t position;
    std::int16_t value;
    std::string after;
  } cases[] = {
      {"", 1, 258, "\x02\x01"s},
      {"", 3, 258, "\x00\x00\x02\x01"s},  // the gap before reads as zeros
      {quad, 2, -1, "\xAA\xFF\xFF\xDD"},
      {quad, 1, -32768, "\x00\x80\xCC\xDD"s},
      {quad, 4, 0x1234, "\xAA\xBB\xCC\x34\x12"},  // one byte past the end
      {quad, 5, 0x7FFF, "\xAA\xBB\xCC\xDD\xFF\x7F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    writeFile(c.before);
    openData(NAME);
    putWord(c.position, c.value);
    EXPECT_EQ(getWord(c.position), c.value);
    closeData();
    EXPECT_EQ(readFile(), c.after);
  }
}

TEST_F(DataFile, WritePastTheEndGrowsTheFileToEndAtTheWord) {
  std::string before(700, '\0');
  // Fills the old part with changing, mostly nonzero bytes, so that a lost, shifted or zeroed
  // stretch would show in the comparison.
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(i * 7 + 1);
  writeFile(before);
  openData(NAME);
  putWord(900, 0x0201);
  closeData();
  const std::string after = readFile();
  // Position 900 covers offsets 899 and 900, so the file must be 901 bytes long. The 199 bytes
  // from offset 700 to 898 are the gap and read as zeros.
  ASSERT_EQ(after.size(), 901u);
  EXPECT_EQ(after.substr(0, 700), before);
  EXPECT_EQ(after.substr(700, 199), std::string(199, '\0'));
  EXPECT_EQ(after.substr(899), "\x01\x02");
}

// A missing byte counts as zero on its own, not the whole word: from the bytes 34 12 56, position
// 2 gives 0x5612, position 3 gives 0x0056, and anything beyond gives 0.
TEST_F(DataFile, ReadsPastTheEndCountAsZero) {
  const struct {
    std::string bytes;
    std::int32_t position;
    std::int16_t word;
  } cases[] = {
      {"\xAB", 1, 171},  // the last byte, high byte 0
      {"\xAB", 2, 0},
      {"\xAB", std::numeric_limits<std::int32_t>::max(), 0},
      {"\xFF\xFF", 1, -1},
      {"\x00\x80"s, 1, -32768},
      {"\x34\x12\x56", 1, 0x1234},
      {"\x34\x12\x56", 2, 0x5612},
      {"\x34\x12\x56", 3, 0x56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    SCOPED_TRACE(c.position);
    writeFile(c.bytes);
    openData(NAME);
    EXPECT_EQ(getWord(c.position), c.word);
    closeData();
    EXPECT_EQ(readFile(), c.bytes) << "reading changes nothing";
  }
}

TEST_F(DataFile, EachWordReachesTheFileAtOnceAndEachReadIsFresh) {
  writeFile("\x11\x22\x33\x44");
  openData(NAME);
  putWord(3, 0x0605);
  EXPECT_EQ(readFile(), "\x11\x22\x05\x06") << "written before closeData";
  writeFile("\x77\x88\x99\xAA");
  // The bytes 77 88 form 0x8877, or 34935, which does not fit a signed word; the cast turns it
  // into -30601, the value getWord returns.
  EXPECT_EQ(getWord(1), static_cast<std::int16_t>(0x8877)) << "read anew after another writer";
  closeData();
}

TEST_F(DataFile, OpeningAndClosingLeaveAnExistingFileAsItWas) {
  // An odd length with a zero byte inside, so that padding to whole words or cutting at a zero
  // would be noticed.
  const std::string bytes = "\x01\x02\x03\x00\x05"s;
  writeFile(bytes);
  openData(NAME);
  EXPECT_TRUE(console::dataFileOpen());
  closeData();
  EXPECT_FALSE(console::dataFileOpen());
  EXPECT_EQ(readFile(), bytes);
  closeData();  // closing a closed file does nothing
  EXPECT_TRUE(device->standardOutput.empty());
}

TEST_F(DataFile, TheLastPositionAddressesTheLastByteBelowTwoGigabytes) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Under a file-size limit the write below could fail for a reason that has nothing to do with
  // the position.
  if (limit.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "file size is limited here";
  openData(NAME);
  putWord(std::numeric_limits<std::int32_t>::max(), 0x0102);
  EXPECT_EQ(getWord(std::numeric_limits<std::int32_t>::max()), 0x0102);
  closeData();
  struct stat info {};
  ASSERT_EQ(::stat(NAME, &info), 0);
  // Position 2147483647 covers offsets 2147483646 and 2147483647, so the size is exactly 2 to the
  // power 31. Only the size is asked for, as reading the file back would load two gigabytes.
  EXPECT_EQ(info.st_size, 2147483648LL);
}

// ---- opening ----

TEST_F(DataFile, MissingFileIsCreatedEmptyAndLeftBehind) {
  openData(NAME);
  EXPECT_TRUE(console::dataFileOpen());
  EXPECT_EQ(getWord(1), 0);
  EXPECT_EQ(getWord(2), 0);
  // A read far past the end must not make the file grow; the size of 0 below confirms it.
  EXPECT_EQ(getWord(7176), 0);
  closeData();
  struct stat info {};
  // Looks at the name itself without following a link, so this shows that an ordinary file was
  // created there.
  ASSERT_EQ(::lstat(NAME, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 0);
}

TEST_F(DataFile, DirectoryOfThatNameIsAnAccessError) {
  ASSERT_EQ(::mkdir(NAME, 0755), 0);
  EXPECT_ERROR_STOP(*device, console::PATH_ACCESS_ERROR, openData(NAME));
  EXPECT_FALSE(console::dataFileOpen());
  EXPECT_TRUE(fs::is_directory(NAME));
}

TEST_F(DataFile, FifoSocketOrDeviceOfThatNameIsAnAccessError) {
  // Each would block the open or take the words somewhere no level can be
  // read back from; none is opened as file 1.
  const struct {
    const char* what;
    bool (*make)();
  } cases[] = {
      {"fifo", [] { return ::mkfifo(NAME, 0666) == 0; }},
      {"socket",
       [] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, NAME);
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // Binding is what creates the socket's entry in the folder. The entry stays after the
         // descriptor is closed, so openData still finds a socket under the name.
         const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         if (s >= 0) ::close(s);
         return bound;
       }},
      {"link to /dev/null", [] { return ::symlink("/dev/null", NAME) == 0; }},
      {"link to a fifo", [] { return ::mkfifo("elsewhere", 0666) == 0 && ::symlink("elsewhere", NAME) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts over in an empty folder, because each make() needs the name to be free.
    fresh();
    ASSERT_TRUE(c.make());
    EXPECT_ERROR_STOP(*device, console::PATH_ACCESS_ERROR, openData(NAME));
    EXPECT_FALSE(console::dataFileOpen());
  }
}

TEST_F(DataFile, SymbolicLinkIsFollowedAndCreatesAMissingTarget) {
  const struct {
    const char* what;
    std::optional<std::string> before;  // the target's bytes, if it exists
    std::int16_t first;
    std::string after;
  } cases[] = {
      {"to an ordinary file", "\x34\x12", 0x1234, "\x34\x12\x05\x06"},
      {"to a file not there yet", std::nullopt, 0, "\x00\x00\x05\x06"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(::mkdir("levels", 0755), 0);
    // Without earlier bytes the target stays missing and the link dangles; openData must then
    // create the file at the far end of the link.
    if (c.before) writeFile(*c.before, "levels/target");
    ASSERT_EQ(::symlink("levels/target", NAME), 0);
    openData(NAME);
    EXPECT_EQ(getWord(1), c.first);
    putWord(3, 0x0605);
    closeData();
    EXPECT_EQ(readFile("levels/target"), c.after);
    struct stat info {};
    // Checks the link itself: it must still be there and not have been replaced by an ordinary
    // file.
    ASSERT_EQ(::lstat(NAME, &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }

  // A link into a folder that does not exist has nowhere to create it.
  fresh();
  ASSERT_EQ(::symlink("none/target", NAME), 0);
  EXPECT_ERROR_STOP(*device, console::PATH_NOT_FOUND, openData(NAME));
  EXPECT_FALSE(fs::exists("none"));
}

TEST_F(DataFile, MissingCurrentDirectoryIsPathNotFound) {
  const fs::path gone = directory / "gone";
  ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  // The process stays in the removed folder. Nothing can be found or created there any more, so
  // even creating the file fails for want of a path.
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  EXPECT_ERROR_STOP(*device, console::PATH_NOT_FOUND, openData(NAME));
  EXPECT_FALSE(console::dataFileOpen());
}

TEST_F(DataFile, SymbolicLinkLoopIsPathNotFound) {
  // The link points to itself, so following it can't end and the system gives up with ELOOP.
  ASSERT_EQ(::symlink(NAME, NAME), 0);
  EXPECT_ERROR_STOP(*device, console::PATH_NOT_FOUND, openData(NAME));
}

TEST_F(DataFile, NameWithANulByteOpensNothing) {
  // The length of 13 takes in the zero byte and the x after it. Passed on as a C string the name
  // would end at the zero byte and silently mean gravlin.bin, which is why the next check looks
  // for that file.
  EXPECT_ERROR_STOP(*device, console::PATH_ACCESS_ERROR, openData(std::string_view("gravlin.bin\0x", 13)));
  // symlink_status does not follow links, so a dangling link under the name would count as present
  // too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(NAME)));
}

TEST_F(DataFile, OpeningTwiceIsFileAlreadyOpen) {
  // Byte 0x85 is the accented a of the old PC code pages, so the text is in the console's own
  // character set and not in UTF-8.
  EXPECT_EQ(console::FILE_ALREADY_OPEN, "File gi\x85 aperto");
  openData(NAME);
  EXPECT_ERROR_STOP(*device, "File gi\x85 aperto", openData(NAME));
  // File 1 is still open while this report is written and is closed only as the program ends,
  // unlike a failed transfer on a full disk, which closes it first.
  EXPECT_EQ(device->openAtReport, true);
  EXPECT_FALSE(console::dataFileOpen()) << "the error stop closes file 1";
}

// ---- calls out of order and bad positions ----

TEST_F(DataFile, TransfersWhileClosedAreABadFileNumber) {
  EXPECT_ERROR_STOP(*device, console::BAD_FILE_NAME_OR_NUMBER, putWord(1, 1));
  EXPECT_ERROR_STOP(*device, console::BAD_FILE_NAME_OR_NUMBER, getWord(1));
  // A transfer without an open file must not create one as a side effect.
  EXPECT_FALSE(fs::exists(fs::symlink_status(NAME)));
  openData(NAME);
  closeData();
  EXPECT_ERROR_STOP(*device, console::BAD_FILE_NAME_OR_NUMBER, getWord(1));
  EXPECT_ERROR_STOP(*device, console::BAD_FILE_NAME_OR_NUMBER, putWord(1, 1));
  EXPECT_EQ(readFile(), "");
}

TEST_F(DataFile, PositionsBelowOneAreABadRecordNumberAndTouchNothing) {
  const std::string bytes = "\x10\x20\x30\x40";
  writeFile(bytes);
  // The smallest value is included because taking 1 from it to get an offset would overflow 32
  // bits.
  for (std::int32_t position : {0, -1, -7084, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(position);
    openData(NAME);
    EXPECT_ERROR_STOP(*device, console::BAD_RECORD_NUMBER, putWord(position, 0x5555));
    EXPECT_EQ(readFile(), bytes);
    // Opened again because the error stop just before has closed file 1.
    openData(NAME);
    EXPECT_ERROR_STOP(*device, console::BAD_RECORD_NUMBER, getWord(position));
    EXPECT_EQ(readFile(), bytes);
  }
  // The position is checked before whether a file is open at all.
  EXPECT_ERROR_STOP(*device, console::BAD_RECORD_NUMBER, putWord(0, 1));
}

// ---- access rights, seen by an unprivileged user ----

// What a body run in a child process saw: its own notes, and the error
// stop's exit status and report when it ended that way.
struct ChildRun {
  std::string notes;
  int status = -1;  // -1: the body returned
  std::string report;
};

// The message of a report, without the module and call site.
std::string messageOf(const std::string& report) {
  const auto end = report.find(" nel modulo GRAVLIN  all'indirizzo ");
  // A report of another shape comes back whole in brackets, so the failed comparison shows what
  // was really received.
  if (report.empty() || report[0] != '\n' || end == std::string::npos) return "(no report: " + report + ")";
  return report.substr(1, end - 1);
}

enum class Identity { Same, Nobody };

// Runs body in a child process, whose mounts and identity changes stay its
// own. With Identity::Nobody a child started as root first becomes nobody,
// for whom file modes count. The child's notes come back through a pipe.
template <typename Body>
ChildRun runInChild(ReportProbe& device, Identity identity, Body&& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string out;
    // Groups and group id are given up before the user id, because once the process is no longer
    // root it may not change them. A child that was not started as root keeps its own identity.
    if (identity == Identity::Nobody && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                             ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
      out = "cannot become nobody";
      (void)!::write(pipeEnds[1], out.data(), out.size());
      ::_exit(2);
    }
    // Declared outside the body, so that notes made before an error stop survive it and show how
    // far the body came.
    std::string notes;
    const int status = exitStatusOf([&] { body(notes); }).value_or(-1);
    // Zero bytes part the fields, for example "4660", "1" and the report. The report comes last
    // and is taken to the end, so its contents need no care; the notes must not contain a zero
    // byte.
    out = notes + '\0' + std::to_string(status) + '\0' + device.standardOutput;
    // A pipe may take fewer bytes than offered, so the rest is sent in further rounds.
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(pipeEnds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string received;
  char buffer[512];
  // Reads until the child's end of the pipe closes, which is why the parent has closed its own
  // write end first; otherwise this would wait forever. Reading comes before waitpid, since a
  // child with more output than the pipe holds can't exit until someone reads it.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int wait = 0;
  EXPECT_EQ(::waitpid(child, &wait, 0), child);
  EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << "child: " << received;
  ChildRun run;
  const auto first = received.find('\0');
  // When the first separator is missing, the search starts at npos and finds nothing, so the line
  // below returns a default run with status -1.
  const auto second = received.find('\0', first == std::string::npos ? first : first + 1);
  if (first == std::string::npos || second == std::string::npos) return run;
  run.notes = received.substr(0, first);
  run.status = std::stoi(received.substr(first + 1, second - first - 1));
  run.report = received.substr(second + 1);
  return run;
}

class DataFileAccess : public DataFile {
 protected:
  void SetUp() override {
    DataFile::SetUp();
    // nobody must reach the directory, though not write in it.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  }

  // Whether file modes hold for the process that will run the child's body.
  static bool modesHold() {
    // A child of root becomes nobody in runInChild, and file modes count for that user.
    if (::geteuid() == 0) return true;
    writeFile("x", "probe");
    ::chmod("probe", 0444);
    // Asks the system instead of judging by the user id: a user with extra rights may open a
    // read-only file for writing, and the tests would then mean nothing.
    const int descriptor = ::open("probe", O_WRONLY);
    if (descriptor >= 0) ::close(descriptor);
    ::unlink("probe");
    return descriptor < 0;
  }
};

TEST_F(DataFileAccess, ReadOnlyFileReadsAndRefusesTheFirstWrite) {
  if (!modesHold()) GTEST_SKIP() << "file modes do not restrict this user";
  const std::string bytes = "\x03\x80\x01";
  writeFile(bytes);
  ASSERT_EQ(::chmod(NAME, 0444), 0);
  const ChildRun run = runInChild(*device, Identity::Nobody, [](std::string& notes) {
    // Opening must succeed although writing is not allowed; the refusal is due only when a word is
    // written.
    openData(NAME);
    notes += std::to_string(getWord(1)) + " " + std::to_string(getWord(3)) + " " + std::to_string(getWord(9));
    putWord(1, 0x0707);
    notes += " written";
  });
  // The bytes 03 80 make 0x8003, position 3 has just its low byte 1, and position 9 lies past the
  // end. " written" is missing because putWord stopped the body.
  EXPECT_EQ(run.notes, std::to_string(static_cast<std::int16_t>(0x8003)) + " 1 0");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messageOf(run.report), console::PATH_ACCESS_ERROR);
  EXPECT_EQ(readFile(), bytes);
}

TEST_F(DataFileAccess, WriteOnlyFileWritesAndRefusesTheFirstRead) {
  if (!modesHold()) GTEST_SKIP() << "file modes do not restrict this user";
  writeFile("\x01\x02\x03\x04");
  ASSERT_EQ(::chmod(NAME, 0222), 0);
  const ChildRun run = runInChild(*device, Identity::Nobody, [](std::string& notes) {
    openData(NAME);
    // Position 2 covers offsets 1 and 2, which become 0B and 0A; the bytes on either side stay 01
    // and 04.
    putWord(2, 0x0A0B);
    notes += "written";
    getWord(1);
    notes += " read";
  });
  EXPECT_EQ(run.notes, "written");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messageOf(run.report), console::PATH_ACCESS_ERROR);
  ASSERT_EQ(::chmod(NAME, 0644), 0);  // so that its owner may look inside
  EXPECT_EQ(readFile(), "\x01\x0B\x0A\x04");
}

TEST_F(DataFileAccess, FileWithNoAccessAtAllDoesNotOpen) {
  if (!modesHold()) GTEST_SKIP() << "file modes do not restrict this user";
  writeFile("\x01\x02");
  ASSERT_EQ(::chmod(NAME, 0000), 0);
  const ChildRun run = runInChild(*device, Identity::Nobody, [](std::string& notes) {
    openData(NAME);
    notes += "opened";
  });
  EXPECT_EQ(run.notes, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messageOf(run.report), console::PATH_ACCESS_ERROR);
  // Gives the owner the right to read again, without which the check below could not see the
  // bytes.
  ASSERT_EQ(::chmod(NAME, 0644), 0);
  EXPECT_EQ(readFile(), "\x01\x02");
}

TEST_F(DataFileAccess, MissingFileInADirectoryThatRefusesCreation) {
  if (!modesHold()) GTEST_SKIP() << "file modes do not restrict this user";
  // Leaves the folder open to search but not to write, so looking up the name works and creating
  // it is what fails.
  ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
  const ChildRun run = runInChild(*device, Identity::Nobody, [](std::string& notes) {
    openData(NAME);
    notes += "opened";
  });
  EXPECT_EQ(run.notes, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messageOf(run.report), console::PATH_ACCESS_ERROR);
  EXPECT_FALSE(fs::exists(fs::symlink_status(NAME)));
}

TEST_F(DataFileAccess, FifoTheUserMayOnlyReadOrOnlyWriteDoesNotHang) {
  // Opened for reading only, or for writing only with nobody reading, a FIFO
  // would wait for a partner; the open must come back at once instead.
  if (!modesHold()) GTEST_SKIP() << "file modes do not restrict this user";
  // To the user nobody, 0644 grants only reading and 0622 only writing, which covers both
  // directions in which opening a FIFO can wait.
  for (const mode_t mode : {0644, 0622}) {
    SCOPED_TRACE(mode);
    fresh();
    // fresh() has made a new folder, so the right to enter it, given in SetUp, has to be given
    // again.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(NAME, 0600), 0);
    // Set separately because the umask could take write bits away from the mode given to mkfifo.
    ASSERT_EQ(::chmod(NAME, mode), 0);
    const ChildRun run = runInChild(*device, Identity::Nobody, [](std::string& notes) {
      openData(NAME);
      notes += "opened";
    });
    EXPECT_EQ(run.notes, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(messageOf(run.report), console::PATH_ACCESS_ERROR);
  }
}

// ---- a full disk ----

// A file-size limit, set in a child process, fills the disk one byte past
// the file's end. A word written on its own keeps a byte that fitted; held
// words have their room made first, so none of their bytes changes.
TEST_F(DataFile, FullDiskClosesTheFileBeforeTheReport) {
  // The file holds AA BB and may grow to three bytes. The word at position 3 needs offsets 2 and
  // 3, so its low byte 02 is written and the high byte is refused. Holding positions 3 to 5 needs
  // room up to offset 5; that fails before any word is written, so the file keeps its two bytes.
  const struct {
    const char* what;
    void (*transfer)();
    std::string after;
  } cases[] = {
      {"a word", [] { putWord(3, 0x0102); }, "\xAA\xBB\x02"},
      {"held words", [] { lockReserveOrKeep(3, 5); }, "\xAA\xBB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    writeFile("\xAA\xBB");
    const ChildRun run = runInChild(*device, Identity::Same, [this, &c](std::string& notes) {
      // One byte more than the file holds may still be written.
      const rlimit limit{3, 3};
      // Exceeding the limit raises this signal, which by default kills the process. Ignored, it
      // lets the write fail with EFBIG, which is reported as a full disk.
      std::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        notes = "cannot limit";
        return;
      }
      openData(NAME);
      // The error stop is caught inside the body, so the child can go on and open the file again.
      // The run's own status is then -1, and the stop's status of 1 travels in the notes.
      notes += std::to_string(exitStatusOf(c.transfer).value_or(-1));
      // If no report was written at all, openAtReport is empty and unequal to false, so that case
      // ends up in the second text and fails the comparison as well.
      notes += device->openAtReport == false ? " closed at the report" : " open at the report";
      // File 1 is free again: opening it works without "File già aperto".
      openData(NAME);
      notes += console::dataFileOpen() ? ", opened again" : "";
      closeData();
    });
    if (run.notes == "cannot limit") GTEST_SKIP() << "no file-size limit here";
    EXPECT_EQ(run.notes, "1 closed at the report, opened again");
    EXPECT_EQ(messageOf(run.report), console::DISK_FULL);
    EXPECT_EQ(readFile(), c.after);
  }
}

// ---- holding the words against other programs ----

TEST_F(DataFile, HeldWordsAreLockedExactlyUntilTheClose) {
  writeFile(std::string(20, 'x'));
  openData(NAME);
  // The last position names a whole word, so the range ends one byte after that word's start. The
  // probes at offsets 1 and 8 show that the neighbours stay free.
  lockReserveOrKeep(3, 7);  // the words at 3, 5 and 7: offsets 2 to 7
  EXPECT_FALSE(heldAgainstOthers(NAME, 1, 1));
  EXPECT_TRUE(heldAgainstOthers(NAME, 2, 1));
  EXPECT_TRUE(heldAgainstOthers(NAME, 7, 1));
  EXPECT_FALSE(heldAgainstOthers(NAME, 8, 1));
  EXPECT_TRUE(heldAgainstOthers(NAME, 4, 1, F_RDLCK)) << "no reader while the words are written";
  closeData();
  EXPECT_FALSE(heldAgainstOthers(NAME, 0, 20));

  openData(NAME);
  // Positions 1 to 89 mean offsets 0 to 89, far past the 20 bytes of the file. A lock may reach
  // beyond the end, and one for reading makes no room, so the contents checked at the end are
  // unchanged.
  lockForReading(1, 89);
  EXPECT_TRUE(heldAgainstOthers(NAME, 0, 1));
  EXPECT_TRUE(heldAgainstOthers(NAME, 89, 1));
  EXPECT_FALSE(heldAgainstOthers(NAME, 90, 1));
  // Asks on behalf of another reader: a shared lock stops writers but lets readers in.
  EXPECT_FALSE(heldAgainstOthers(NAME, 0, 90, F_RDLCK)) << "readers share";
  closeData();
  EXPECT_FALSE(heldAgainstOthers(NAME, 0, 90));
  EXPECT_EQ(readFile(), std::string(20, 'x'));
}

TEST_F(DataFile, HoldsThatTheTransfersWouldRefuseHoldNothingAndReportNothing) {
  writeFile("\x10\x20");
  // The transfers report these themselves, at their own call sites.
  lockReserveOrKeep(1, 3);  // file 1 not open
  openData(NAME);
  // The refused ranges are, in turn, a first position of 0, a negative one, and a last position
  // before the first. Had the first been accepted, the file would have grown to 90 bytes.
  lockReserveOrKeep(0, 89);
  lockForReading(-5, 1);
  lockReserveOrKeep(9, 3);
  EXPECT_FALSE(heldAgainstOthers(NAME, 0, 100));
  EXPECT_TRUE(device->standardOutput.empty());
  closeData();
  EXPECT_EQ(readFile(), "\x10\x20") << "no room was made for nothing";
}

// ---- a write-protected medium ----

// Mounts an empty file system at `medium` in the child's own mount namespace
// and puts the given data file on it; read-only afterwards. False when this
// system does not let the test mount.
bool mountWriteProtected(const char* medium, const std::optional<std::string>& contents) {
  // Run this in a child only: it leaves the shared mount namespace and changes the current folder.
  // Marking all mounts private keeps the new one from spreading back to the rest of the system.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("gravlin-test", medium, "tmpfs", 0, "size=64k") != 0) {
    return false;
  }
  // Written while the medium still takes writes; the remount below makes it read-only. The change
  // of folder comes last, so that openData finds its file name on the medium.
  if (contents) writeFile(*contents, (std::string(medium) + "/" + NAME).c_str());
  return ::mount(nullptr, medium, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 && ::chdir(medium) == 0;
}

TEST_F(DataFile, WriteProtectedMediumReadsAndRefusesWritingAsPermissionDenied) {
  ASSERT_EQ(::mkdir("medium", 0755), 0);
  const ChildRun run = runInChild(*device, Identity::Same, [](std::string& notes) {
    if (!mountWriteProtected("medium", "\x34\x12")) {
      notes = "cannot mount";
      return;
    }
    openData(NAME);
    // The bytes 34 12 read as 0x1234, which is 4660. Its presence in the notes shows that the file
    // opened and could be read before the write was refused.
    notes += std::to_string(getWord(1));
    putWord(1, 0x0707);
    notes += " written";
  });
  if (run.notes == "cannot mount") GTEST_SKIP() << "no private read-only mount here";
  EXPECT_EQ(run.notes, "4660");
  EXPECT_EQ(run.status, 1);
  // A read-only medium gives a different text from a read-only file: permission denied here, an
  // access error where file modes forbid the write.
  EXPECT_EQ(messageOf(run.report), console::PERMISSION_DENIED);
}

TEST_F(DataFile, MissingFileOnAWriteProtectedMediumIsPermissionDenied) {
  ASSERT_EQ(::mkdir("medium", 0755), 0);
  const ChildRun run = runInChild(*device, Identity::Same, [](std::string& notes) {
    // With no contents the medium stays empty, so openData has to create the file and meets the
    // write protection at once.
    if (!mountWriteProtected("medium", std::nullopt)) {
      notes = "cannot mount";
      return;
    }
    openData(NAME);
    notes += "opened";
  });
  if (run.notes == "cannot mount") GTEST_SKIP() << "no private read-only mount here";
  EXPECT_EQ(run.notes, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(messageOf(run.report), console::PERMISSION_DENIED);
}

// ---- the texts by cause ----

TEST(DataFailureText, EachCauseHasItsText) {
  using console::DataCall;
  // The call matters as well as the number: ENOSPC while creating means there is no place for
  // another file, "Troppi file", but while writing or closing it means a full disk, "Disco pieno".
  // The closing case counts because a system may report a failed write only then.
  const struct {
    int error;
    DataCall call;
    std::string_view text;
  } cases[] = {
      {ENOENT, DataCall::Open, "Percorso di ricerca non trovato"},
      {ENOTDIR, DataCall::Open, "Percorso di ricerca non trovato"},
      {ELOOP, DataCall::Open, "Percorso di ricerca non trovato"},
      {ENAMETOOLONG, DataCall::Open, "Percorso di ricerca non trovato"},
      {ENOSPC, DataCall::Create, "Troppi file"},
      {EDQUOT, DataCall::Create, "Troppi file"},
      {EMFILE, DataCall::Open, "Troppi file"},
      {ENFILE, DataCall::Open, "Troppi file"},
      {EBUSY, DataCall::Open, "Permesso negato"},
      {ETXTBSY, DataCall::Open, "Permesso negato"},
      {EAGAIN, DataCall::Read, "Permesso negato"},
      {EROFS, DataCall::Create, "Permesso negato"},
      {EACCES, DataCall::Open, "Errore di accesso al percorso di ricerca del file"},
      {EPERM, DataCall::Create, "Errore di accesso al percorso di ricerca del file"},
      {EISDIR, DataCall::Read, "Errore di accesso al percorso di ricerca del file"},
      {EBADF, DataCall::Write, "Errore di accesso al percorso di ricerca del file"},
      {EINVAL, DataCall::Write, "Errore di accesso al percorso di ricerca del file"},
      {ENOSPC, DataCall::Write, "Disco pieno"},
      {EDQUOT, DataCall::Write, "Disco pieno"},
      {EFBIG, DataCall::Write, "Disco pieno"},
      {ENOSPC, DataCall::Close, "Disco pieno"},
      {EIO, DataCall::Read, "Errore di I/O su periferica"},
      {EIO, DataCall::Close, "Errore di I/O su periferica"},
      {ENXIO, DataCall::Open, "Disco non pronto"},
      {ENODEV, DataCall::Open, "Disco non pronto"},
      {ENOMEDIUM, DataCall::Open, "Disco non pronto"},
      {EMEDIUMTYPE, DataCall::Open, "Errore di supporto del disco"},
      {ENOMEM, DataCall::Open, "Memoria esaurita"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(console::dataFailureText(c.error, c.call), c.text);
  }
}

}  // namespace
