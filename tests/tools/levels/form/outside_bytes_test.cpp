// The bytes outside the level records and their comment lines: which lines
// show, read back to the same bytes, and the faults of a line.
#include "tools/levels/form/outside_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using levels_tool::ByteRun;
using levels_tool::OutsideBytes;
using levels_tool::OutsideReading;
using levels_tool::TAIL_START;

std::string zeros(std::int64_t offset, int count) {
  std::string line = "# bytes " + std::to_string(offset) + ":";
  for (int i = 0; i < count; ++i) line += " 00";
  return line + "\n";
}

// The head of 91 bytes in lines of 16, all zero.
std::string zeroHead() { return zeros(0, 16) + zeros(16, 16) + zeros(32, 16) + zeros(48, 16) + zeros(64, 16) + zeros(80, 11); }

OutsideReading read(const std::string& text) {
  OutsideReading reading;
  levels_tool::readByteLines(text, reading);
  return reading;
}

TEST(OutsideBytes, LiesOutsideTheRecordsOfEveryLevel) {
  const struct {
    std::int64_t offset;
    bool outside;
  } cases[] = {
      {0, true},      {90, true},   {91, false},                // level -76's record starts at 91
      {179, false},   {180, true},  {182, true},  {183, false},  // its gap, then level -75's record
      {7174, true},   {7175, false}, {7264, true},              // level 0's gap, level 1's record and gap
      {TAIL_START - 4, false}, {TAIL_START - 3, true}, {TAIL_START - 1, true},  // level 99999's gap
      {TAIL_START, true},      {TAIL_START + 1000, true},
  };
  for (const auto& c : cases) EXPECT_EQ(levels_tool::liesOutsideRecords(c.offset), c.outside) << c.offset;
}

TEST(OutsideBytes, TheHeadAlwaysShowsAndOtherLinesOnlyWhereNotAllZero) {
  OutsideBytes bytes;
  EXPECT_EQ(levels_tool::outsideText(bytes), zeroHead());

  bytes.set(89, std::vector<std::uint8_t>{0xAB, 0x0C});         // the head's last two bytes
  bytes.set(7266, std::vector<std::uint8_t>{1});                // level 1's gap, its last byte
  bytes.set(TAIL_START + 17, std::vector<std::uint8_t>{0xFF});  // the tail's second line
  bytes.set(TAIL_START + 40, std::vector<std::uint8_t>{0});     // a zero: no line
  std::string tail = "# bytes " + std::to_string(TAIL_START + 16) + ": 00 ff";
  for (int i = 0; i < 14; ++i) tail += " 00";
  const std::string expected = zeros(0, 16) + zeros(16, 16) + zeros(32, 16) + zeros(48, 16) + zeros(64, 16) +
                               "# bytes 80: 00 00 00 00 00 00 00 00 00 ab 0c\n" + "# bytes 7264: 00 00 01\n" + tail +
                               "\n";
  EXPECT_EQ(levels_tool::outsideText(bytes), expected);
  EXPECT_EQ(bytes.at(90), 0x0C);
  EXPECT_EQ(bytes.at(7266), 1);
  EXPECT_EQ(bytes.at(TAIL_START + 17), 0xFF);

  // Read back, the same bytes; set to zero again, the lines go.
  const OutsideReading reading = read("level 1\n" + expected + "flag &h0\n");
  ASSERT_TRUE(reading.faults.empty()) << reading.faults.front().what;
  ASSERT_TRUE(reading.bytes.has_value());
  EXPECT_EQ(*reading.bytes, bytes);
  EXPECT_EQ(reading.bytes->differingBytes(OutsideBytes{}), 4);
  bytes.set(7266, std::vector<std::uint8_t>{0});
  bytes.set(TAIL_START + 17, std::vector<std::uint8_t>{0});
  EXPECT_EQ(bytes.lines().size(), 6u);
  EXPECT_EQ(bytes.differingBytes(*reading.bytes), 2);
}

TEST(OutsideBytes, OnlyLinesOfTheirFormAreByteLines) {
  const struct {
    std::string line;
    bool byteLine;
  } cases[] = {
      {"# bytes 7264: 00 00 01", true}, {"# bytes\t0: 00", true}, {"# bytes 12:", true},
      {"# bytes of the head", false},   {"# bytes 12 : 00", false}, {"#bytes 12: 00", false},
      {"# byte 12: 00", false},         {"# bytes :00", false},
  };
  for (const auto& c : cases) EXPECT_EQ(levels_tool::isByteLine(c.line), c.byteLine) << c.line;
  // A text without byte lines names no bytes, not zero ones.
  EXPECT_FALSE(read("level 1\n# a comment\n# bytes of the head\n").bytes.has_value());
}

TEST(OutsideBytes, AFaultyByteLineIsToldAtItsPlace) {
  const struct {
    std::string line;
    int column;
    std::string what;
  } cases[] = {
      {"# bytes 7264: 00 0g 01", 18, "'0g' is not a byte (two hexadecimal digits)"},
      {"# bytes 7264: 00 001", 18, "'001' is not a byte (two hexadecimal digits)"},
      {"# bytes 7264:00", 14, "the bytes stand apart by blanks"},
      {"# bytes 7264:", 14, "no bytes follow the offset"},
      {"# bytes 7264: 00 00 00 00", 24, "byte 7267 lies in level 2's record, not outside the records"},
      {"# bytes 100: 00", 14, "byte 100 lies in level -76's record, not outside the records"},
      {"# bytes 9999999999999999: 00", 9, "'9999999999999999' is not an offset in a file"},
  };
  for (const auto& c : cases) {
    const OutsideReading reading = read("level 1\n" + c.line + "\n");
    ASSERT_EQ(reading.faults.size(), 1u) << c.line;
    EXPECT_EQ(reading.faults[0].line, 2) << c.line;
    EXPECT_EQ(reading.faults[0].column, c.column) << c.line;
    EXPECT_EQ(reading.faults[0].what, c.what) << c.line;
  }
  std::string seventeen = "# bytes " + std::to_string(TAIL_START) + ":";
  for (int i = 0; i < 17; ++i) seventeen += " 01";
  const OutsideReading reading = read(seventeen);
  ASSERT_EQ(reading.faults.size(), 1u);
  EXPECT_EQ(reading.faults[0].what, "a line holds at most 16 bytes");
  EXPECT_EQ(reading.faults[0].column, static_cast<int>(seventeen.size()) - 1);
}

TEST(OutsideBytes, LinesOfAPartKeepTheNumbersOfTheWhole) {
  OutsideReading reading;
  levels_tool::readByteLines("flag &h0\n\n# bytes 7264: zz\n", reading, 40);
  ASSERT_EQ(reading.faults.size(), 1u);
  EXPECT_EQ(reading.faults[0].line, 42);
  // CRLF line ends and blanks after the last byte, as every line takes them.
  levels_tool::readByteLines("# bytes 7264: 00 00 07  \r\n", reading, 43);
  ASSERT_TRUE(reading.bytes.has_value());
  EXPECT_EQ(reading.bytes->at(7266), 7);
}

}  // namespace
