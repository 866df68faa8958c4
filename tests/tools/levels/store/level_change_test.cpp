// A change of several records: the records as they were, a write of a
// level the change does not hold refused before any byte moves, each run of
// neighbouring records written as one span whose bytes between the records
// stay, what the change did counted, and a failure in a later run putting
// every record back.
#include "tools/levels/store/level_change.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "file_size_limit.h"
#include "fixtures.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/levels_failure.h"

namespace {

using levels_tool::ChangeCounts;
using levels_tool::LevelChange;
using levels_tool::LevelFile;
using levels_tool::LevelWrite;
using levels_tool::recordOffset;
using Bytes = std::vector<unsigned char>;

class Change : public ScratchFolderTest {
 protected:
  static Bytes fileBytes() {
    std::ifstream in("gravlin.bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void writeFile(const Bytes& bytes) {
    std::ofstream out("gravlin.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static LevelRecord filled(std::uint8_t flag) {
    LevelRecord record;
    record.flag = flag;
    record.bitmap.fill(0xFF);
    return record;
  }
};

TEST_F(Change, KeepsTheRecordsAsTheyWereAndTheLengthItFound) {
  Bytes data(7950);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
  writeFile(data);
  LevelFile file("gravlin.bin", LevelFile::Use::Write);
  const int levels[] = {9, 1, 12, 9};
  LevelChange change(file, levels);
  EXPECT_EQ(change.oldSize(), 7950);
  EXPECT_EQ(change.before(1).record, LevelRecord::fromBytes(std::span(data).subspan(7175, 89)));
  EXPECT_EQ(change.before(9).bytesInFile, 39) << "the file ends inside level 9's record";
  EXPECT_EQ(change.before(9).record, LevelRecord::fromBytes(std::span(data).subspan(7911, 39)));
  EXPECT_EQ(change.before(12).state(), levels_tool::RecordState::Absent);
  EXPECT_THROW((void)change.before(2), std::out_of_range);
}

TEST_F(Change, AWriteOfALevelItDoesNotHoldIsRefusedBeforeAnyIsWritten) {
  const Bytes data(8000, 0x5A);
  writeFile(data);
  {
    LevelFile file("gravlin.bin", LevelFile::Use::Write);
    const int levels[] = {1};
    LevelChange change(file, levels);
    const LevelWrite writes[] = {{1, filled(1)}, {2, filled(2)}};
    EXPECT_THROW(change.write(writes), std::out_of_range);
  }
  EXPECT_EQ(fileBytes(), data);
}

class LevelChangeTest : public Change {
 protected:
  static Bytes randomBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 2654435761u + seed) >> 13);
    return bytes;
  }
  static LevelRecord pattern(int k) {
    LevelRecord record;
    record.flag = static_cast<std::uint8_t>(k);
    for (std::size_t i = 0; i < record.bitmap.size(); ++i) record.bitmap[i] = static_cast<std::uint8_t>(i * k + 1);
    return record;
  }
  // The file as a model of it says: `before` with each write laid over it
  // in order, grown with zeros where a record ends past it.
  static Bytes model(Bytes file, const std::vector<LevelWrite>& writes) {
    for (const LevelWrite& write : writes) {
      const auto at = static_cast<std::size_t>(recordOffset(write.level));
      if (file.size() < at + RECORD_BYTES) file.resize(at + RECORD_BYTES, 0);
      const auto bytes = write.record.bytes();
      std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return file;
  }
};

TEST_F(LevelChangeTest, RunsAndScatteredLevelsChangeExactlyTheirRecords) {
  const Bytes before = randomBytes(static_cast<std::size_t>(recordOffset(30)) + 40, 1);  // level 30 partial
  writeFile(before);
  const LevelRecord same = LevelRecord::fromBytes(
      std::span(before).subspan(static_cast<std::size_t>(recordOffset(5)), RECORD_BYTES));
  const std::vector<LevelWrite> writes = {
      {1, pattern(1)}, {2, pattern(2)}, {3, pattern(3)}, {5, same},  {4, pattern(4)},
      {2, pattern(9)},  // given twice: the last stays
      {-76, pattern(7)}, {29, pattern(29)}, {30, pattern(30)}, {31, pattern(31)}, {40, pattern(40)},
  };
  ChangeCounts counts;
  {
    LevelFile data("gravlin.bin", LevelFile::Use::Write);
    counts = levels_tool::writeLevels(data, writes);
    data.close();
  }
  EXPECT_EQ(fileBytes(), model(before, writes));
  EXPECT_EQ(counts.levels, 10u);
  EXPECT_EQ(counts.changed, 6u);  // 1, 2, 3, 4, -76, 29; 5 is the same
  EXPECT_EQ(counts.added, 3u);    // 30 partial, 31 and 40 absent
  EXPECT_EQ(counts.oldSize, static_cast<std::int64_t>(before.size()));
  EXPECT_EQ(counts.newSize, recordOffset(40) + static_cast<std::int64_t>(RECORD_BYTES));
}

TEST_F(LevelChangeTest, ALaterRunWithoutRoomPutsTheEarlierOnesBack) {
  const Bytes before = randomBytes(8000, 2);
  writeFile(before);
  std::string failure;
  {
    const FileSizeLimit limit(8000);
    if (!limit.set()) GTEST_SKIP() << "no file-size limit here";
    try {
      LevelFile data("gravlin.bin", LevelFile::Use::Write);
      levels_tool::writeLevels(data, std::vector<LevelWrite>{{1, pattern(1)}, {2, pattern(2)}, {9, pattern(9)},
                                                              {10, pattern(10)}, {11, pattern(11)}});
    } catch (const levels_tool::Failure& caught) {
      failure = caught.what();
    }
  }
  // Level 9's record ends at byte 8000 exactly; 10 is the first past the limit.
  EXPECT_EQ(failure, "gravlin.bin: cannot write level 10: File too large (the record is unchanged); "
                     "every level is put back as it was");
  EXPECT_EQ(fileBytes(), before);
}

}  // namespace
