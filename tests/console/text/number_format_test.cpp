// The printed number form and the rounding conversions.
#include "console/text/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

namespace {

// Pairs floats with the exact text formatNumber must give, one test instance per pair, and then
// checks the rounding of doubles to 32 and 16 bits. The text has a blank or a minus in front and a
// blank behind.
struct NumberCase {
  float value;
  const char* written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; without it a failing case would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " -> \"" << c.written << '"'; }

class NumberForm : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberForm, IsWrittenExactly) {
  EXPECT_EQ(console::formatNumber(GetParam().value), GetParam().written) << GetParam().value;
}

// Plain form holds while seven digits are enough: 1234567 fits, 12345678 needs eight and turns
// into 1.234568E+07. Below one, the places after the point count too: .0000001 takes seven, but
// 0.001234567 would take nine and becomes 1.234567E-03.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberForm,
    ::testing::Values(
        // The console's own table.
        NumberCase{3.0f, " 3 "}, NumberCase{2.5f, " 2.5 "}, NumberCase{-1.0f, "-1 "}, NumberCase{0.0f, " 0 "},
        NumberCase{0.5f, " .5 "}, NumberCase{-0.25f, "-.25 "}, NumberCase{1234567.0f, " 1234567 "},
        NumberCase{12345678.0f, " 1.234568E+07 "}, NumberCase{10000000.0f, " 1E+07 "},
        NumberCase{0.0000001f, " .0000001 "}, NumberCase{0.00000012f, " 1.2E-07 "},
        NumberCase{0.00000001f, " 1E-08 "},
        // Seven significant digits, an eighth of 5 or more rounding away from zero.
        NumberCase{1.1f, " 1.1 "}, NumberCase{0.1f, " .1 "}, NumberCase{1.0f / 3.0f, " .3333333 "},
        NumberCase{2.0f / 3.0f, " .6666667 "}, NumberCase{16777216.0f, " 1.677722E+07 "},
        NumberCase{9999999.5f, " 1E+07 "}, NumberCase{-1e-10f, "-1E-10 "},
        NumberCase{FLT_MAX, " 3.402823E+38 "}, NumberCase{-0.0f, " 0 "}, NumberCase{1000000.0f, " 1000000 "},
        NumberCase{1e-7f * 1.5f, " 1.5E-07 "}, NumberCase{123.456f, " 123.456 "},
        NumberCase{0.000012f, " .000012 "}, NumberCase{0.001234567f, " 1.234567E-03 "},
        NumberCase{1.5e-45f, " 1.401298E-45 "}, NumberCase{-7083.0f, "-7083 "},
        // An eighth digit of exactly 5 rounds up, whatever the seventh (9999999.5
        // above is no float: it is stored as 10000000).
        NumberCase{1234567.5f, " 1234568 "}, NumberCase{1234568.5f, " 1234569 "},
        NumberCase{-1234567.5f, "-1234568 "}, NumberCase{16777215.0f, " 1.677722E+07 "},
        NumberCase{1677721.5f, " 1677722 "}));

TEST(Rounding, HalfToEvenAndRange) {
  const struct {
    // A double, since 2147483647.5 has no exact float and would reach the function already
    // rounded.
    double value;
    std::optional<std::int32_t> as32;
    std::optional<std::int16_t> as16;
  } cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-0.5, 0, 0},
      {32767.4, 32767, 32767},
      {32767.5, 32768, std::nullopt},
      {-32768.5, -32768, -32768},
      {-32768.6, -32769, std::nullopt},
      {2147483647.0, 2147483647, std::nullopt},
      {2147483647.5, std::nullopt, std::nullopt},
      {-2147483648.5, -2147483648, std::nullopt},
      {INFINITY, std::nullopt, std::nullopt},
      {-INFINITY, std::nullopt, std::nullopt},
      {NAN, std::nullopt, std::nullopt},
  };
  // Rounding comes before the range check: 32767.5 ties to the even 32768, which fits 32 bits but
  // not 16, while -32768.5 ties to -32768 and fits both. An empty optional equals only another
  // empty one, so a number returned for NaN or infinity fails.
  for (const auto& c : cases) {
    EXPECT_EQ(console::roundToInt32(c.value), c.as32) << c.value;
    EXPECT_EQ(console::roundToInt16(c.value), c.as16) << c.value;
  }
}

}  // namespace
