// The data file as gravlin-levels opens it: only a regular file, never
// blocking, reads that create nothing, writes of exactly one record.
#include "tools/levels/store/level_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "fixtures.h"
#include "tools/levels/store/level_change.h"
#include "tools/levels/store/levels_failure.h"

namespace {

namespace fs = std::filesystem;
using levels_tool::Failure;
using levels_tool::LevelFile;
using Bytes = std::vector<unsigned char>;

// The tests lay out gravlin.bin byte by byte, let a LevelFile write or read it, then compare the
// raw bytes through a separate stream. That stream knows nothing of records, so a stray or
// misplaced byte shows even where LevelFile would read its own record back correctly. After a
// write, the bytes are compared once the LevelFile is closed or destroyed.
class DataFileRules : public ScratchFolderTest {
 protected:
  // A missing file gives an empty vector, because a stream that failed to open yields no
  // characters. Tests that index the result therefore assert its size first.
  static Bytes fileBytes(const char* name = "gravlin.bin") {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void writeFile(const Bytes& bytes, const char* name = "gravlin.bin") {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The message a failure carries, or "" when there was none.
  template <typename Body>
  static std::string failureOf(Body&& body) {
    // Another exception type passes through and fails the test instead of being taken for a
    // message. A LevelFile inside the body is destroyed during unwinding, before the caller looks
    // at the folder.
    try {
      body();
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
  }
  static LevelRecord sample() {
    LevelRecord record;
    record.flag = 0xA5;
    // The factor is odd, so the bitmap bytes all differ, and none is 0: byte 0 is 1, byte 1 is 30,
    // byte 9 wraps from 262 to 6. A shifted or unwritten byte cannot pass for the right one.
    for (std::size_t i = 0; i < record.bitmap.size(); ++i) record.bitmap[i] = static_cast<std::uint8_t>(i * 29 + 1);
    return record;
  }
  // One record written, as every write of the file is: by a change.
  static void writeRecord(LevelFile& data, int level) {
    const levels_tool::LevelWrite write{level, sample()};
    levels_tool::writeLevels(data, std::span(&write, 1));
  }
};

TEST_F(DataFileRules, ReadingAMissingFileFailsAndCreatesNothing) {
  EXPECT_EQ(failureOf([] { LevelFile data("gravlin.bin", LevelFile::Use::Read); }), "gravlin.bin: no such file");
  EXPECT_FALSE(fs::exists("gravlin.bin"));
  // The folder sub exists but sub/none does not, so even opening for writing cannot create the
  // file. The body merely constructs the LevelFile, which pins the error to the constructor and
  // not to a first write.
  fs::create_directory("sub");
  EXPECT_EQ(failureOf([] { LevelFile data("sub/none/gravlin.bin", LevelFile::Use::Write); }),
            "sub/none/gravlin.bin: cannot open for writing: No such file or directory");
}

TEST_F(DataFileRules, AWriteChangesExactlyTheRecordsBytes) {
  Bytes before(9000);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<unsigned char>(i * 37 + 11);
  writeFile(before);
  {
    LevelFile data("gravlin.bin", LevelFile::Use::Write);
    writeRecord(data, 3);
    data.close();
  }
  Bytes expected = before;
  const auto bytes = sample().bytes();
  // Level 3 starts at 92 * 3 + 7083 = 7359 and ends at 7447, well inside the 9000 bytes, so the
  // write must overwrite in place and leave the length alone.
  std::copy(bytes.begin(), bytes.end(), expected.begin() + 7359);
  EXPECT_EQ(fileBytes(), expected);

  LevelFile data("gravlin.bin", LevelFile::Use::Read);
  EXPECT_EQ(data.read(3), sample());
  EXPECT_EQ(data.size(), 9000);
}

TEST_F(DataFileRules, AMissingOrShortFileGrowsToEndAtTheRecordsLastByte) {
  for (const int level : {1, -76, 99999}) {
    SCOPED_TRACE(level);
    // The rounds depend on no gravlin.bin being left over: level 1 leaves 7264 bytes, while level
    // -76 expects exactly 180.
    fresh();
    // Worked out here without recordOffset, so an error there would show. Level 1 starts at 7175,
    // level -76 at 91 and level 99999 at 9206991.
    const std::size_t start = static_cast<std::size_t>(92 * level + 7083);
    if (level == 1) writeFile(Bytes(100, 0x77));  // shorter than the record's start
    {
      LevelFile data("gravlin.bin", LevelFile::Use::Write);
      writeRecord(data, level);
      data.close();
    }
    const Bytes after = fileBytes();
    // The comparisons below step iterators up to the record's end, so a shorter file has to stop
    // the test here.
    ASSERT_EQ(after.size(), start + RECORD_BYTES);
    const auto bytes = sample().bytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin() + static_cast<std::ptrdiff_t>(start)));
    const auto kept = static_cast<std::ptrdiff_t>(level == 1 ? 100 : 0);
    EXPECT_TRUE(std::all_of(after.begin(), after.begin() + kept, [](unsigned char b) { return b == 0x77; }));
    EXPECT_TRUE(std::all_of(after.begin() + kept, after.begin() + static_cast<std::ptrdiff_t>(start),
                            [](unsigned char b) { return b == 0; }))
        << "the gap before the record reads as zeros";
  }
}

TEST_F(DataFileRules, ARecordCutShortByTheEndReadsAsZerosBeyondIt) {
  // The file ends 10 bytes into level 1's record, after the flag and nine bitmap bytes. Its last
  // byte, 7184 = 7175 + 1 + 8, has to arrive in bitmap[8]; a length one too small would lose it.
  Bytes bytes(7175 + 10, 0);
  bytes[7175] = 0x03;
  bytes[7176] = 0x80;
  bytes[7184] = 0x01;
  writeFile(bytes);
  LevelFile data("gravlin.bin", LevelFile::Use::Read);
  LevelRecord expected;
  expected.flag = 3;
  expected.bitmap[0] = 0x80;
  expected.bitmap[8] = 0x01;
  EXPECT_EQ(data.read(1), expected);
  // Level 2 starts at 7267, past the end at 7185. Nothing of it is in the file, and the read gives
  // an empty record instead of failing.
  EXPECT_EQ(data.read(2), LevelRecord{});
  EXPECT_EQ(fileBytes().size(), 7185u) << "a read changes nothing";
}

TEST_F(DataFileRules, OnlyARegularFileIsADataFileAndNothingElseIsOpenedOrBlocks) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  fs::create_directory("folder");
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket");
  // Binding is what creates the entry named socket in the folder; it stays there until it is
  // unlinked.
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/null", "device");
  fs::create_symlink("fifo", "link-to-fifo");

  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"fifo", "a FIFO"},
               {"folder", "a directory"},
               {"socket", "a socket"},
               {"device", "a character device"},
               {"link-to-fifo", "a FIFO"}};
  // A reader on the FIFO: a byte written into it would show here.
  const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
  // A non-blocking open for reading succeeds without a writer. While this reader exists, a
  // non-blocking open for writing would succeed too, so the refusal has to come from the kind of
  // file and not from a missing reader.
  ASSERT_GE(reader, 0);
  for (const auto& c : cases) {
    for (const auto use : {LevelFile::Use::Read, LevelFile::Use::Write}) {
      // With no writer on the FIFO a blocking open would hang here for good.
      EXPECT_EQ(failureOf([&] {
                  LevelFile data(c.name, use);
                  // Reached only if the constructor lets the file through; the byte it would then
                  // send is what the read at the end looks for.
                  writeRecord(data, 1);
                }),
                std::string(c.name) + ": is " + c.kind + ", not a regular file");
    }
  }
  char byte;
  // 0 means no writer is left and -1 that one is still open but sent nothing; 1 would mean a byte
  // arrived.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the FIFO";
  ::close(reader);
  ::close(server);
}

TEST_F(DataFileRules, ALinkToARegularFileIsFollowed) {
  writeFile(Bytes(10, 0x55), "real.bin");
  fs::create_symlink("real.bin", "gravlin.bin");
  {
    LevelFile data("gravlin.bin", LevelFile::Use::Write);
    writeRecord(data, 2);
    data.close();
  }
  EXPECT_TRUE(fs::is_symlink("gravlin.bin"));
  const Bytes real = fileBytes("real.bin");
  // Level 2's record starts at 7267, so the ten-byte target grows to 7356 bytes, with its old
  // first byte kept and the flag at 7267.
  ASSERT_EQ(real.size(), 7267u + RECORD_BYTES);
  EXPECT_EQ(real[0], 0x55);
  EXPECT_EQ(real[7267], 0xA5);
  LevelFile data("gravlin.bin", LevelFile::Use::Read);
  EXPECT_EQ(data.read(2), sample());
}

TEST_F(DataFileRules, AWriteWithoutRoomChangesNoByteAndLeavesNoFileItCreated) {
  Bytes before(7200);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<unsigned char>(i * 13 + 7);
  const struct {
    const char* what;
    void (*prepare)(const Bytes&);
    const char* target;  // the file written through the name, if it is kept
  } cases[] = {
      {"an existing file", [](const Bytes& bytes) { writeFile(bytes); }, "gravlin.bin"},
      {"a missing file", [](const Bytes&) {}, nullptr},
      {"a link to a missing file", [](const Bytes&) { (void)!::symlink("target.bin", "gravlin.bin"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    c.prepare(before);
    std::string failure;
    {
      // Level 1's record covers 7175 to 7263, so its first 55 bytes fit under the limit and the
      // last 34 do not. The old file ends at 7200, inside the record, so both its bytes and its
      // length are at stake.
      const FileSizeLimit limit(7230);
      if (!limit.set()) GTEST_SKIP() << "no file-size limit here";
      failure = failureOf([] {
        LevelFile data("gravlin.bin", LevelFile::Use::Write);
        writeRecord(data, 1);
      });
    }
    EXPECT_EQ(failure, "gravlin.bin: cannot write level 1: File too large (the record is unchanged)");
    if (c.target != nullptr) {
      EXPECT_EQ(fileBytes(c.target), before);
    } else {
      EXPECT_FALSE(fs::exists("target.bin"));
      // is_symlink looks at the link itself while exists follows it. A dangling link thus passes
      // this line as a link and still counts as not existing on the next.
      EXPECT_EQ(fs::is_symlink("gravlin.bin"), std::string(c.what).starts_with("a link")) << "a link stays";
      EXPECT_FALSE(fs::exists("gravlin.bin"));
    }
  }
}

TEST_F(DataFileRules, AWriteThroughALinkToAMissingFileCreatesItsTarget) {
  ASSERT_EQ(::symlink("target.bin", "gravlin.bin"), 0);
  {
    LevelFile data("gravlin.bin", LevelFile::Use::Write);
    writeRecord(data, 1);
    data.close();
  }
  EXPECT_TRUE(fs::is_symlink("gravlin.bin"));
  const Bytes written = fileBytes("target.bin");
  // The target starts out missing, so its length is the gap of 7175 bytes plus one record.
  ASSERT_EQ(written.size(), 7175u + 89u);
  const auto bytes = sample().bytes();
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin() + 7175));
}

}  // namespace
