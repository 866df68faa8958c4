// A change put back from its journal: its bytes read back only whole and
// unchanged, each record of the change's own back whole (torn or not), one
// that another program wrote since left and named, and the length cut back
// only where nothing but the change's own bytes and zeros lie past it.
#include "tools/levels/store/change_put_back.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "fixtures.h"
#include "tools/levels/store/change_journal.h"
#include "tools/levels/form/level_number.h"

namespace {

using levels_tool::ChangeJournal;
using levels_tool::recordOffset;
using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u + seed) >> 11);
  return bytes;
}

// Offsets are signed, so the cast is made once here for indexing the vectors.
std::size_t at(int level) { return static_cast<std::size_t>(recordOffset(level)); }

// Bytes past the end of the data stay zero, so a level beyond the old file gives an all-zero
// record, just as the journal holds it.
Bytes slice(const Bytes& bytes, int level) {
  Bytes record(RECORD_BYTES, 0);
  for (std::size_t i = 0; i < RECORD_BYTES && at(level) + i < bytes.size(); ++i) record[i] = bytes[at(level) + i];
  return record;
}

// Two records make the round trip, one with its old bytes whole and one with only 40 of them. The
// sealed bytes are then cut and damaged, and each such copy has to be refused.
TEST(ChangeJournalBytes, ReadBackOnlyWholeAndUnchanged) {
  const Bytes before = pattern(RECORD_BYTES, 1), after = pattern(RECORD_BYTES, 2);
  ChangeJournal journal({7, 9, 8000, true}, 2);
  journal.add(-3, before, after);
  journal.add(12, std::span(before).first(40), after);  // its record crossed the old end
  // Sealing comes after the last add. The result is copied so that the loops below can change it
  // freely.
  const auto sealed = journal.seal();
  const Bytes bytes(sealed.begin(), sealed.end());

  const auto read = ChangeJournal::read(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->identity(), (levels_tool::JournalIdentity{7, 9, 8000, true}));
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ(read->record(0).level, -3);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), read->record(0).after.begin()));
  EXPECT_EQ(read->record(1).level, 12);
  // Byte 39 is the last one given and byte 40 the first one missing, so the two checks sit on
  // either side of the edge.
  EXPECT_EQ(read->record(1).before[39], before[39]);
  EXPECT_EQ(read->record(1).before[40], 0) << "past the old end, 0";

  // Lengths go up in steps of 7 from an empty journal and stay below the full size, so the whole
  // one is not among them.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
    EXPECT_FALSE(ChangeJournal::read(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))))
        << "cut to " << cut;
  }
  // One bit is flipped in each byte in turn, so no byte of the sealed journal may go unchecked,
  // whatever it holds.
  for (std::size_t flipped = 0; flipped < bytes.size(); ++flipped) {
    Bytes damaged = bytes;
    damaged[flipped] ^= 0x10;
    EXPECT_FALSE(ChangeJournal::read(damaged)) << "byte " << flipped;
  }
}

// The helpers share one relative file name, so they must all run in the same working directory.
class PutBackTest : public ScratchFolderTest {
 protected:
  static void writeFile(const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // putBack opens it. Opening also truncates, so a longer file from an earlier case leaves no
    // tail.
    std::ofstream("gravlin.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes fileBytes() {
    std::ifstream in("gravlin.bin", std::ios::binary);
    // Stream buffer iterators skip no whitespace, so bytes such as 0x20 and 0x0A come back too.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static levels_tool::PutBack putBack(const ChangeJournal& journal, bool mayCut = true) {
    // Read and write access are both needed, as what is found decides what is written.
    const int descriptor = ::open("gravlin.bin", O_RDWR);
    // An ASSERT would not compile here, since it returns without a value.
    EXPECT_GE(descriptor, 0);
    const levels_tool::PutBack done = levels_tool::putBackChange(descriptor, "gravlin.bin", journal, mayCut);
    ::close(descriptor);
    return done;
  }
};

// Levels 1 to 4 and 20, past the old end, changed; then what is found:
// level 1 new, 2 torn (new up to a byte, old after it), 3 old, 4 another
// program's, 20 new.
TEST_F(PutBackTest, EachOwnRecordGoesBackWholeAnotherProgramsStaysAndTheLengthAsItMay) {
  // The old file ends with level 5's record at byte 7632, and the new one with level 20's at 9012.
  // Level 20 therefore lies wholly past the old end.
  const Bytes old = pattern(at(5) + RECORD_BYTES, 3);
  const Bytes fresh = pattern(at(20) + RECORD_BYTES, 4);
  // The third value is the length to which a cut takes the file back.
  ChangeJournal journal({0, 0, static_cast<std::int64_t>(old.size()), false}, 5);
  for (int level : {1, 2, 3, 4, 20}) journal.add(level, slice(old, level), slice(fresh, level));

  struct Case {
    const char* what;
    bool foreignPastTheEnd;
    bool mayCut;
    bool cut;
  };
  for (const Case& each : {Case{"only the change's own past the old end", false, true, true},
                           Case{"another program's byte past it", true, true, false},
                           Case{"not to be cut", false, false, false}}) {
    SCOPED_TRACE(each.what);
    Bytes found = old;
    // The file is first lengthened with zeros, so whatever is not written below counts as
    // untouched space past the old end.
    found.resize(fresh.size(), 0);
    for (int level : {1, 2, 20}) std::copy_n(fresh.begin() + static_cast<std::ptrdiff_t>(at(level)), RECORD_BYTES,
                                             found.begin() + static_cast<std::ptrdiff_t>(at(level)));
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(at(2) + 50), RECORD_BYTES - 50,
                found.begin() + static_cast<std::ptrdiff_t>(at(2) + 50));  // torn at byte 50
    // With these patterns the byte matches neither the old record nor the new one, so level 4
    // cannot pass for the change's own.
    found[at(4) + 10] = static_cast<std::uint8_t>(old[at(4) + 10] ^ fresh[at(4) + 10] ^ 0xFF);
    // Level 12 is not in the journal, so this one byte past the old end is enough to forbid the
    // cut.
    if (each.foreignPastTheEnd) found[at(12)] = 1;
    writeFile(found);

    const levels_tool::PutBack done = putBack(journal, each.mayCut);
    // Levels 1, 2, 3 and 20 count as own. Level 3 is among them although its old bytes are already
    // in place.
    EXPECT_EQ(done.own, 4u);
    EXPECT_EQ(done.foreign, std::vector<int>{4});
    EXPECT_EQ(done.backToOldLength, each.cut);
    // Starting from what was found keeps the foreign bytes at levels 4 and 12 in the expected
    // result.
    Bytes expected = found;
    for (int level : {1, 2, 3}) std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(at(level)), RECORD_BYTES,
                                            expected.begin() + static_cast<std::ptrdiff_t>(at(level)));
    if (each.cut) {
      expected.resize(old.size());
    } else {
      // Without the cut the file keeps its length, and level 20 goes back to the zeros the journal
      // holds as its old bytes.
      std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(at(20)), RECORD_BYTES, 0);
    }
    EXPECT_EQ(fileBytes(), expected);
  }
}

}  // namespace
