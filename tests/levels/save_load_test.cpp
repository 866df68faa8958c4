// Saving and loading level records on the in-memory console and a scratch folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/datafile/datafile.h"
#include "console/core/memory_device.h"
#include "console/core/program_exit.h"
#include "grid/display.h"
#include "grid/grid.h"
#include "levels/levels.h"
#include "levels/record/record_layout.h"
#include "file_size_limit.h"
#include "fixtures.h"
#include "lock_probe.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Runs the editor's save and load from typed answers to the bytes in gravlin.bin and back to the
// grid and screen. A test draws in the cells, queues the answers, runs one operation and then
// inspects the file, the globals or the device. Level n has its flag byte at offset 7083 + 92n,
// followed by 88 bitmap bytes, which is where the offsets in the tests come from. Answers must be
// queued before the operation runs, and fresh() gives a new start between cases of one test.
class LevelFile : public ScratchFolderTest {
 protected:
  // The base set-up comes first; the mask table is filled here because the bit of each cell is
  // taken from it.
  void fresh() override {
    ScratchFolderTest::fresh();
    fillCellMask();
    createGrid();
  }

  // Types each entry character by character, each ended by Enter.
  void answer(const std::vector<std::string>& entries) {
    // A save takes the level and then the flag, a load only the level. An empty entry is just
    // Enter.
    for (const std::string& entry : entries) {
      for (const std::string& key : keyScript({entry, keys::ENTER})) device->keys.push_back(key);
    }
  }

  // Runs a save or a load; the exit status if the program ended, -1 when
  // the operation returned.
  static int runOperation(void (*operation)()) { return exitStatusOf(operation).value_or(-1); }

  // A file that cannot be opened gives an empty vector, so tests check the size before they index
  // into it.
  static Bytes fileBytes() {
    std::ifstream in("gravlin.bin", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Opening for output truncates, so the file ends up exactly as long as the given bytes.
  static void writeFile(const Bytes& bytes) {
    std::ofstream out("gravlin.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

};

TEST_F(LevelFile, EmptyGridAsLevelOneWithFlagThreeWritesExactlyItsRecord) {
  answer({"1", "3"});
  EXPECT_EQ(runOperation(saveLevel), -1);
  const Bytes bytes = fileBytes();
  ASSERT_EQ(bytes.size(), 7264u) << "the file ends at the record's last byte";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Level 1 starts at 7083 + 92 = 7175. An empty grid leaves the flag as the only byte that is
    // not zero, including in the gap before the record.
    EXPECT_EQ(bytes[i], i == 7175 ? 3 : 0) << "offset " << i;
  }
  EXPECT_EQ(level, 1.0f);
  EXPECT_EQ(recordPosition, 7175.0f);
  EXPECT_EQ(crossFlag, 3);
  EXPECT_EQ(device->bells, 1);
  EXPECT_FALSE(console::dataFileOpen());
}

TEST_F(LevelFile, SingleCellsLandOnTheirBits) {
  const struct {
    int x, y;
    std::size_t offset;
    unsigned char bit;
  } cases[] = {{0, 0, 7176, 0x80}, {8, 0, 7177, 0x80}, {31, 21, 7263, 0x01}, {9, 1, 7176 + 5, 0x40}};
  // Without a new start the cell of the previous case would still be set and show up as a second
  // bit.
  for (const auto& c : cases) {
    fresh();
    cells(c.x, c.y) = 1;
    answer({"1", "0"});
    EXPECT_EQ(runOperation(saveLevel), -1);
    const Bytes bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 7264u);
    // Cell (9, 1) is number 32 + 9 = 41: byte 41 / 8 = 5 of the bitmap, bit 0x80 >> 1 = 0x40.
    for (std::size_t i = 7175; i < 7264; ++i) EXPECT_EQ(bytes[i], i == c.offset ? c.bit : 0) << c.x << "," << c.y << " @" << i;
  }
}

TEST_F(LevelFile, OnlyTheFlagsLowByteIsStored) {
  const struct {
    const char* typed;
    unsigned char stored;
  } cases[] = {{"258", 0x02}, {"-1", 0xFF}, {"&h03", 0x03}, {"", 0x00}, {"3", 0x03}, {"255", 0xFF}};
  for (const auto& c : cases) {
    fresh();
    cells(0, 0) = 1;  // the first bitmap byte must survive the flag's high byte
    answer({"1", c.typed});
    EXPECT_EQ(runOperation(saveLevel), -1);
    const Bytes bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 7264u) << c.typed;
    // 258 is 0x0102, so 0x02 is kept. The high byte 0x01 would fall on the first bitmap byte,
    // which must still read 0x80.
    EXPECT_EQ(bytes[7175], c.stored) << c.typed;
    EXPECT_EQ(bytes[7176], 0x80) << c.typed;
  }
}

TEST_F(LevelFile, SaveIntoALargerFileChangesNoByteOutsideItsRecord) {
  Bytes original(10000);
  std::mt19937 random(7);
  // Random content makes a stray write show, where a file of zeros could hide a written zero.
  for (auto& b : original) b = static_cast<unsigned char>(random());
  writeFile(original);
  cells(5, 5) = 1;
  answer({"2", "3"});
  EXPECT_EQ(runOperation(saveLevel), -1);
  const Bytes bytes = fileBytes();
  ASSERT_EQ(bytes.size(), original.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Level 2 takes offsets 7267 to 7355: the flag and 88 bitmap bytes.
    if (i < 7267 || i > 7355) {
      EXPECT_EQ(bytes[i], original[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(bytes[7267], 3);
  // Cell (5, 5) is number 165, so byte 20 of the bitmap holds it as bit 0x80 >> 5 = 0x04.
  EXPECT_EQ(bytes[7268 + (5 * 32 + 5) / 8], 0x80 >> ((5 * 32 + 5) % 8));
}

TEST_F(LevelFile, SavedGridsLoadBackUnchanged) {
  std::mt19937 random(2026);
  // All levels go into the same file. Level 1.5 starts at 7221, inside level 1's record, so each
  // level is loaded back before the next one is saved.
  for (const char* levelText : {"1", "4", "9", "0", "10", "1.5", "-76"}) {
    std::vector<std::int16_t> drawn;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 32; ++x) {
        cells(x, y) = static_cast<std::int16_t>(random() & 1);
        drawn.push_back(cells(x, y));
      }
    answer({levelText, "255"});
    ASSERT_EQ(runOperation(saveLevel), -1) << levelText;
    // The grid is emptied so that cells left over from the drawing cannot pass for loaded ones.
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 32; ++x) cells(x, y) = 0;
    answer({levelText});
    ASSERT_EQ(runOperation(loadLevel), -1) << levelText;
    std::size_t i = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(cells(x, y), drawn[i++]) << levelText << " cell " << x << "," << y;
    // The byte after the flag holds random cells, so exactly 255 shows that none of them leak into
    // the loaded flag.
    EXPECT_EQ(crossFlag, 255);
    EXPECT_EQ(rowText(2, 40, 13), "Croce  : &hFF");
  }
}

TEST_F(LevelFile, TheSavedBytesAreTheRecordImageOfTheGrid) {
  // The editor's word-by-word save and the record layout's byte view agree,
  // so another program reading the record sees the grid that was drawn.
  std::mt19937 random(92);
  LevelRecord drawn;
  drawn.flag = 0x5A;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 32; ++x) {
      cells(x, y) = static_cast<std::int16_t>(random() & 1);
      drawn.setCell(x, y, cells(x, y) == 1);
    }
  // The low byte of &h15A is 0x5A, the flag given to the record above.
  answer({"3", "&h15A"});
  ASSERT_EQ(runOperation(saveLevel), -1);
  const Bytes bytes = fileBytes();
  const auto start = static_cast<std::size_t>(recordOffsetOf(3.0f));
  ASSERT_EQ(bytes.size(), start + RECORD_BYTES);
  EXPECT_EQ(LevelRecord::fromBytes(std::span(bytes).subspan(start)), drawn);
}

TEST_F(LevelFile, LoadShowsTheLevelAndFlagInRedAndLeavesTheCursorHome) {
  Bytes bytes(7359 + 89, 0);  // level 3's record ends the file
  bytes[7359] = 3;
  bytes[7360] = 0xFF;  // cells 0..7 of row 0
  writeFile(bytes);
  // Moved off zero so that the return to the home cell can be seen.
  cursorX = 5;
  answer({"3"});
  EXPECT_EQ(runOperation(loadLevel), -1);
  EXPECT_EQ(rowText(1, 40, 14), "Livello: n. 3 ");
  EXPECT_EQ(rowText(2, 40, 12), "Croce  : &h3");
  EXPECT_EQ(console::screen().cell(1, 40).attribute, MARK_COLOUR);
  // Column 51 is the twelfth character from column 40, the 3 of &h3, so the colour is checked at
  // the digit itself.
  EXPECT_EQ(console::screen().cell(2, 51).attribute, MARK_COLOUR);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(cells(x, 0), x < 8 ? 1 : 0) << x;
  EXPECT_EQ(rowText(1, 1, 9), "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB.");
  EXPECT_EQ(cursorX, 0);
  EXPECT_EQ(cursorY, 0);
  EXPECT_EQ(console::screen().row(), 3);
  EXPECT_EQ(device->bells, 1);
  EXPECT_FALSE(console::dataFileOpen());
  EXPECT_EQ(fileBytes(), bytes) << "a load writes nothing";
}

TEST_F(LevelFile, LoadFromAMissingFileCreatesItEmptyAndShowsAnEmptyGrid) {
  // A cell set beforehand shows that the load clears the grid even when the file has nothing to
  // give.
  cells(3, 3) = 1;
  answer({"1"});
  EXPECT_EQ(runOperation(loadLevel), -1);
  ASSERT_TRUE(fs::exists("gravlin.bin"));
  EXPECT_EQ(fs::file_size("gravlin.bin"), 0u);
  EXPECT_EQ(cells(3, 3), 0);
  EXPECT_EQ(rowText(2, 40, 13), "Croce  : &h0 ");
}

TEST_F(LevelFile, ARecordPartlyPastTheEndLoadsEmptyCellsForTheMissingBytes) {
  // Three bytes cover 24 cells, so row 0 breaks off after column 23 although its fourth byte
  // belongs to the same word as the third.
  Bytes bytes(7176 + 3, 0xFF);  // flag and three bitmap bytes of level 1
  writeFile(bytes);
  answer({"1"});
  EXPECT_EQ(runOperation(loadLevel), -1);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(cells(x, 0), x < 24 ? 1 : 0) << x;
  EXPECT_EQ(cells(0, 1), 0);
  EXPECT_EQ(crossFlag, 0xFF);
}

TEST_F(LevelFile, FractionalLevelIsShownInTheNumberFormAndReadWhereTheFormulaPoints) {
  // 7083 + 92 * 2.5 = 7313, halfway between the records of levels 2 and 3.
  Bytes bytes(7313 + 89, 0);
  bytes[7313] = 0x42;
  bytes[7314] = 0x80;
  writeFile(bytes);
  answer({"2.5"});
  EXPECT_EQ(runOperation(loadLevel), -1);
  EXPECT_EQ(rowText(1, 40, 16), "Livello: n. 2.5 ");
  EXPECT_EQ(rowText(2, 40, 13), "Croce  : &h42");
  EXPECT_EQ(cells(0, 0), 1);
}

TEST_F(LevelFile, LevelBelowMinus76StopsBeforeAnyByteIsWritten) {
  device->outputConsole = false;
  // Level -77 puts the flag at offset 7083 - 7084 = -1, before the start of the file.
  answer({"-77", "3"});
  EXPECT_EQ(runOperation(saveLevel), 1);
  // rfind with position 0 tests only the beginning, so the address that ends the message is left
  // open.
  EXPECT_EQ(device->standardOutput.rfind("\nNumero del record errato nel modulo GRAVLIN  all'indirizzo ", 0), 0u)
      << device->standardOutput;
  ASSERT_TRUE(fs::exists("gravlin.bin")) << "the file was opened (created) first";
  EXPECT_EQ(fs::file_size("gravlin.bin"), 0u);
  EXPECT_FALSE(console::dataFileOpen());
}

TEST_F(LevelFile, HugeLevelStopsWithOverflow) {
  device->outputConsole = false;
  // The position for this level does not fit in 32 bits, so the save ends before it writes, with
  // the file already created.
  answer({"1E30", "3"});
  EXPECT_EQ(runOperation(saveLevel), 1);
  EXPECT_EQ(device->standardOutput.rfind("\nOverflow nel modulo GRAVLIN  all'indirizzo ", 0), 0u) << device->standardOutput;
  EXPECT_EQ(fs::file_size("gravlin.bin"), 0u);
}

TEST_F(LevelFile, TheHighestLevelWritesBelowTwoGigabytesUntilItsWordsOverflow) {
  // Level 23342136's flag lands on position 2147483520. Summed in single
  // precision, bitmap words 0 to 30 round to that same position, word 31 to
  // 2^31: the flag and 31 words are written, one over the other, then the
  // save ends in "Overflow". The sparse file of 2 GiB goes with the folder.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY) GTEST_SKIP() << "file size is limited here";
  device->outputConsole = false;
  // Word 30 covers cells 480 to 495, and 480 = 15 * 32 is the start of row 15.
  for (int x = 0; x < 16; ++x) cells(x, 15) = 1;  // all of word 30; word 31 stays 0
  answer({"23342136", "3"});
  EXPECT_EQ(runOperation(saveLevel), 1);
  EXPECT_EQ(device->standardOutput.rfind("\nOverflow nel modulo GRAVLIN  all'indirizzo ", 0), 0u)
      << device->standardOutput;
  EXPECT_EQ(fs::file_size("gravlin.bin"), 2147483521u) << "it ends at the word at offset 2147483519";
  const int file = ::open("gravlin.bin", O_RDONLY);
  ASSERT_GE(file, 0);
  unsigned char last[2] = {0, 0};
  // File positions count from 1, so position 2147483520 is offset 2147483519.
  EXPECT_EQ(::pread(file, last, 2, 2147483519), 2);
  ::close(file);
  EXPECT_EQ(last[0], 0xFF) << "word 30 was the last one written";
  EXPECT_EQ(last[1], 0xFF);
}

// Notes at each beep whether another program could lock the bytes of level
// 1's record, or the bytes just around it.
class LockProbe : public console::MemoryDevice {
 public:
  // One entry for each beep, made of the words whose probe found a lock; an empty entry means that
  // nothing was held.
  std::vector<std::string> seen;
  void bell() override {
    MemoryDevice::bell();
    seen.push_back(std::string(heldAgainstOthers("gravlin.bin", 7175, 1) ? "first " : "") +
                   (heldAgainstOthers("gravlin.bin", 7263, 1) ? "last " : "") +
                   (heldAgainstOthers("gravlin.bin", 7174, 1) || heldAgainstOthers("gravlin.bin", 7264, 1)
                        ? "around"
                        : "") +
                   (heldAgainstOthers("gravlin.bin", 7175, 89, F_RDLCK) ? "no readers" : ""));
  }
};

TEST_F(LevelFile, ALoadHoldsItsRecordAgainstWritersUntilItIsShown) {
  writeFile(Bytes(8000, 0x5A));
  // The fixture's pointer must follow the new device, since answer() queues its keys through it.
  auto& probe = installMemoryDevice<LockProbe>();
  device = &probe;
  answer({"1"});
  EXPECT_EQ(runOperation(loadLevel), -1);
  answer({"1", "3"});
  EXPECT_EQ(runOperation(saveLevel), -1);
  ASSERT_EQ(probe.seen.size(), 2u);
  // No "around" means the lock covers the record alone, and no "no readers" means other programs
  // may still take a read lock on it.
  EXPECT_EQ(probe.seen[0], "first last ") << "the load beeps with its record still held";
  EXPECT_EQ(probe.seen[1], "") << "the save beeps once the file is closed";
}

TEST_F(LevelFile, ASaveWithoutRoomForItsRecordChangesNoByte) {
  // The file ends 25 bytes into level 1's record, so the save has to overwrite old bytes as well
  // as extend the file.
  Bytes before(7200);
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<unsigned char>(i * 13 + 7);
  writeFile(before);
  device->outputConsole = false;
  // A full first row differs from the old bytes there, so even a partly written bitmap would be
  // noticed.
  for (int x = 0; x < 32; ++x) cells(x, 0) = 1;
  answer({"1", "3"});
  int status = 0;
  {
    // The limit lies between the present 7200 bytes and the 7264 needed, so writing could begin
    // but not finish.
    const FileSizeLimit limit(7230);  // room for the flag and a few words only
    if (!limit.set()) GTEST_SKIP() << "no file-size limit here";
    status = runOperation(saveLevel);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(device->standardOutput.rfind("\nDisco pieno nel modulo GRAVLIN  all'indirizzo ", 0), 0u)
      << device->standardOutput;
  // Neither the length nor the old part of the record may differ, so the lack of room must be
  // found before the first byte is changed.
  EXPECT_EQ(fileBytes(), before);
  EXPECT_FALSE(console::dataFileOpen());
}

}  // namespace
