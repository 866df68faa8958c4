// The number syntax and the conversions to the two targets, as tables of
// entries: what each gives, and where the text after the number begins.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/text/number_scan.h"

namespace {

using console::NumberTarget;
using console::ScanFailure;
using console::scanNumber;

constexpr NumberTarget REAL = NumberTarget::Real;
constexpr NumberTarget INT = NumberTarget::Integer;
constexpr ScanFailure OK = ScanFailure::None;
constexpr ScanFailure OVER = ScanFailure::Overflow;
constexpr ScanFailure MISMATCH = ScanFailure::TypeMismatch;
constexpr std::size_t ANY = std::numeric_limits<std::size_t>::max();

struct Row {
  std::string entry;
  NumberTarget target;
  ScanFailure failure;
  float value;       // the result when accepted (16-bit results are exact in a float)
  std::size_t next;  // index handed back; ANY where a failure makes it moot
};

void check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE("entry \"" + row.entry + "\" for " + (row.target == REAL ? "a real" : "an integer"));
    const console::ScannedNumber got = scanNumber(row.entry, row.target);
    ASSERT_EQ(got.failure, row.failure);
    if (row.failure != OK) continue;
    if (row.target == REAL) {
      EXPECT_EQ(got.real, row.value);
    } else {
      EXPECT_EQ(static_cast<float>(got.integer), row.value);
    }
    if (row.next != ANY) {
      EXPECT_EQ(got.next, row.next);
    }
  }
}

TEST(ScanNumber, DecimalBlanksAndEmptyParts) {
  check({
      {"", INT, OK, 0, 0},
      {"", REAL, OK, 0, 0},
      {"   ", INT, OK, 0, 3},
      {" \t\n7", INT, OK, 7, 4},
      {"1 2", REAL, OK, 12, 3},
      {"5 3", INT, OK, 53, 3},  // 5, Right at the end, 3
      {" - 5 ", INT, OK, -5, 5},
      {"1\r2", INT, OK, 12, 3},
      {"1 2 3 E 1", REAL, OK, 1230, 9},
      {"+5", INT, OK, 5, 2},
      {"5E", INT, OK, 5, 2},
      {"E5", REAL, OK, 0, 2},
      {"-", REAL, OK, 0, 1},
      {".", INT, OK, 0, 1},
      {"#", REAL, OK, 0, 1},
  });
}

TEST(ScanNumber, DecimalExponentsAndDigits) {
  check({
      {"1e2", REAL, OK, 100, 3},
      {"1D2", REAL, OK, 100, 3},
      {"1d+2", REAL, OK, 100, 4},
      {"25E-2", REAL, OK, 0.25f, 5},
      {"1.5e1", INT, OK, 15, 5},
      {"0.1", REAL, OK, 0.1f, 3},
      {"0.000000000000000000001234", REAL, OK, 1.234e-21f, 26},
      {"007", INT, OK, 7, 3},
      // Digits past the eighteenth still count for the magnitude.
      {"1234567890123456789012", REAL, OK, 1.23456789012345678e21f, 22},
      {"." + std::string(400, '0') + "1", REAL, OK, 0, 402},
      {"1E-1000000000000000000000", REAL, OK, 0, 25},
  });
}

TEST(ScanNumber, ThePrecisionOfTheIntermediateValue) {
  // 16777217 lies halfway between two floats; the double nearest to the entry
  // decides the side, ties going to the even 16777216.
  check({
      // The double nearest to this is 16777217 itself: a tie, to even.
      {"16777217.0000000018", REAL, OK, 16777216, ANY},
      // Here it is the next double up, so the float rounds up.
      {"16777217.0000000019", REAL, OK, 16777218, ANY},
      // The nineteenth significant digit is dropped: read as ...0018.
      {"16777217.00000000187", REAL, OK, 16777216, ANY},
  });
}

TEST(ScanNumber, TextAfterTheNumberIsHandedBack) {
  check({
      {"1,5", REAL, OK, 1, 1},
      {"5x", INT, OK, 5, 1},
      {"abc", REAL, OK, 0, 0},
      {"1.2.3", REAL, OK, 1.2f, 3},
      {"1e5.3", REAL, OK, 100000, 3},
      {"--5", INT, OK, 0, 1},
      {"5 &H6", REAL, OK, 5, 3},  // "&" taken as a type character, "H6" left
      {"5 % x", INT, OK, 5, 4},
      {"7% 3", INT, OK, 7, 3},
      {"7%%", INT, OK, 7, 2},
      {"5\x01", INT, OK, 5, 1},
      {"&8", INT, OK, 0, 1},      // "&" then no octal digit
      {"&H 10", INT, OK, 0, 3},   // no blanks inside a hexadecimal number
      {"&HFF %", INT, OK, 255, 5},  // its type character must follow directly
      {"&H1G", INT, OK, 1, 3},
  });
}

TEST(ScanNumber, HexadecimalAndOctal) {
  check({
      {"&h03", INT, OK, 3, 4},
      {"&H8000", INT, OK, -32768, 6},
      {"&HFFFF", INT, OK, -1, 6},
      {"&HffFF", INT, OK, -1, 6},
      {"&17", INT, OK, 15, 3},
      {"&O17", INT, OK, 15, 4},
      {"&o17", INT, OK, 15, 4},
      {"&H10000", INT, OVER, 0, ANY},
      {"&HFFFF", REAL, OK, -1, 6},
      {"&H10000", REAL, OK, 65536, 7},
      {"&H-10", INT, OK, -16, 5},
      {"&H-FFFF", REAL, OK, -65535, 7},
      {"&H", INT, OK, 0, 2},
      {"&", INT, OK, 0, 1},
      {"&H00000000000FF", INT, OK, 255, 15},
      {"&HFF!", INT, OK, 255, 5},
      // Up to 32 bits the digits are a two's-complement register.
      {"&H7FFFFFFF", REAL, OK, 2147483648.0f, 10},
      {"&H80000000", REAL, OK, -2147483648.0f, 10},
      {"&HFFFFFFFF", INT, OK, -1, 10},
      {"&O37777777777", INT, OK, -1, 13},
  });
}

TEST(ScanNumber, HexadecimalOrOctalWiderThan32BitsOverflowsInEitherTarget) {
  check({
      {"&H100000000", REAL, OVER, 0, ANY},
      {"&H100000000", INT, OVER, 0, ANY},
      {"&H1000000000", INT, OVER, 0, ANY},  // the digit after the wide one is not reached
      {"&O40000000000", REAL, OVER, 0, ANY},
      {"&H123456789!", REAL, OVER, 0, ANY},
      {"&H123456789&", REAL, MISMATCH, 0, ANY},  // not a whole number for "&"
      {"&H123456789%", INT, MISMATCH, 0, ANY},
  });
}

TEST(ScanNumber, TypeCharacters) {
  check({
      {"-&H10", INT, MISMATCH, 0, ANY},  // a sign makes it decimal, "&" a type character
      {"2.5%", INT, MISMATCH, 0, ANY},
      {"40000%", INT, MISMATCH, 0, ANY},
      {"1E2%", INT, MISMATCH, 0, ANY},
      {"%", INT, MISMATCH, 0, ANY},
      {"32768%", REAL, MISMATCH, 0, ANY},
      {"7%", INT, OK, 7, 2},
      {"7 %", INT, OK, 7, 3},
      {"32767%", INT, OK, 32767, 6},
      {"-32768%", INT, OK, -32768, 7},
      {"5!", INT, OK, 5, 2},
      {"5#", INT, OK, 5, 2},
      {"2.5#", REAL, OK, 2.5f, 4},
      {"2.5&", REAL, MISMATCH, 0, ANY},
      {"2147483647&", REAL, OK, 2147483648.0f, 11},
      {"-2147483648&", REAL, OK, -2147483648.0f, 12},
      {"2147483648&", REAL, MISMATCH, 0, ANY},
      {"&HFFFF%", INT, OK, -1, 7},
      {"&H10000%", REAL, MISMATCH, 0, ANY},
      {"&HFFFF&", REAL, OK, 65535, 7},  // "&" keeps the 32-bit value
      {"&HFFFF&", INT, OVER, 0, ANY},
      {"&HFFFFFFFF&", REAL, OK, -1, 11},
  });
}

TEST(ScanNumber, IntegerTargetRoundsHalfToEven) {
  check({
      {"2.5", INT, OK, 2, 3},
      {"3.5", INT, OK, 4, 3},
      {"-2.5", INT, OK, -2, 4},
      {"0.5", INT, OK, 0, 3},
      {"1.5", INT, OK, 2, 3},
      {"32767.49", INT, OK, 32767, 8},
      {"-32768.5", INT, OK, -32768, 8},
      {"-32768", INT, OK, -32768, 6},
      {"32767.5", INT, OVER, 0, ANY},
      {"40000", INT, OVER, 0, ANY},
      {"-32769", INT, OVER, 0, ANY},
      {"1E39", INT, OVER, 0, ANY},
      {"1E-50", INT, OK, 0, 5},
  });
}

TEST(ScanNumber, RealTargetRangeAndTinyValues) {
  check({
      {"1E39", REAL, OVER, 0, ANY},
      {"-1E39", REAL, OVER, 0, ANY},
      {"1E400", REAL, OVER, 0, ANY},
      {std::string(400, '9'), REAL, OVER, 0, ANY},
      {"1E1000000000000000000000", REAL, OVER, 0, ANY},
      {"3.4028235E38", REAL, OK, FLT_MAX, 12},
      {"3.40282356E38", REAL, OK, FLT_MAX, 13},  // below the midpoint towards 2^128
      {"-3.40282356E38", REAL, OK, -FLT_MAX, 14},
      {"3.40282357E38", REAL, OVER, 0, ANY},
      {"1E-50", REAL, OK, 0, 5},
      {"1E-400", REAL, OK, 0, 6},
      {"1.4E-45", REAL, OK, std::numeric_limits<float>::denorm_min(), 7},
      {"7E-46", REAL, OK, 0, 5},
  });
}

TEST(ScanNumber, FailureTexts) {
  EXPECT_EQ(console::failureText(OVER), "Overflow");
  EXPECT_EQ(console::failureText(MISMATCH), "Mancata corrispondenza dei tipi");
  EXPECT_EQ(console::failureText(OK), "");
}

}  // namespace
