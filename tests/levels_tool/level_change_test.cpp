// A change of several records: the records as they were, and a write of a
// level the change does not hold refused before any byte moves.
#include "tools/levels/level_change.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "fixtures.h"

namespace {

using levels_tool::LevelChange;
using levels_tool::LevelFile;
using levels_tool::LevelWrite;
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
  // Level 9's record starts at byte 7911, so 7950 bytes hold just its first 39; level 12 would
  // start at 8187, past the end. The byte pattern repeats only after 256 bytes, so a record read
  // from a slightly wrong offset does not compare equal.
  Bytes data(7950);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
  writeFile(data);
  LevelFile file("gravlin.bin", LevelFile::Use::Write);
  // Out of order and with 9 twice: before() is asked by level number, not by place in this list.
  const int levels[] = {9, 1, 12, 9};
  LevelChange change(file, levels);
  EXPECT_EQ(change.oldSize(), 7950);
  EXPECT_EQ(change.before(1).record, LevelRecord::fromBytes(std::span(data).subspan(7175, 89)));
  EXPECT_EQ(change.before(9).bytesInFile, 39) << "the file ends inside level 9's record";
  EXPECT_EQ(change.before(9).record, LevelRecord::fromBytes(std::span(data).subspan(7911, 39)));
  EXPECT_EQ(change.before(12).state(), levels_tool::RecordState::Absent);
  // Level 2 lies whole in the file, but it is not among the levels the change was given.
  EXPECT_THROW((void)change.before(2), std::out_of_range);
}

TEST_F(Change, AWriteOfALevelItDoesNotHoldIsRefusedBeforeAnyIsWritten) {
  const Bytes data(8000, 0x5A);
  writeFile(data);
  {
    LevelFile file("gravlin.bin", LevelFile::Use::Write);
    const int levels[] = {1};
    LevelChange change(file, levels);
    // The held level comes first: a check made write by write would already have changed level 1
    // on reaching level 2.
    const LevelWrite writes[] = {{1, filled(1)}, {2, filled(2)}};
    EXPECT_THROW(change.write(writes), std::out_of_range);
  }
  // The change and the file object are destroyed by now, so a write put off until then would show
  // here too.
  EXPECT_EQ(fileBytes(), data);
}

}  // namespace
