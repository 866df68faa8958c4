// Cursor colours as terminals report them, compared as the colours they name.
#include "console/terminal/reported_colour.h"

#include <gtest/gtest.h>

namespace {

// Feeds pairs of colour strings to sameReportedColour and checks the answer in both orders. Pairs
// of the rgb form with one to four digits in each of three groups count as equal when they name
// the same colour; other strings are equal only when written alike.
TEST(ReportedColour, TheSameColourInAnyNumberOfDigitsAndCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The expected answers follow from repeating a short group's digits up to four: F gives ffff, 8
  // gives 8888, cc gives cccc. So 80 means 8080, which differs from 8000.
  for (const Case& c : {Case{"rgb:ffff/8888/0000", "rgb:ffff/8888/0000", true},
                        Case{"rgb:ffff/8888/0000", "rgb:ff/88/00", true},
                        Case{"rgb:ffff/8888/0000", "rgb:F/8/0", true},
                        Case{"rgb:fff/888/000", "rgb:ffff/8888/0000", true},
                        Case{"rgb:cccc/cccc/cccc", "rgb:cc/cc/cc", true},
                        Case{"rgb:ffff/8888/0000", "rgb:ffff/8888/0001", false},
                        Case{"rgb:ff/88/00", "rgb:ff/87/00", false},
                        // Two digits are not the high half of four.
                        Case{"rgb:8000/0000/0000", "rgb:80/00/00", false},
                        // Not colours of that form: as written.
                        Case{"orange", "orange", true}, Case{"orange", "Orange", false},
                        Case{"rgb:ffff/8888", "rgb:ffff/8888", true}, Case{"rgb:ffff/8888", "rgb:ff/88", false},
                        Case{"rgb:fffff/0/0", "rgb:ffff/0/0", false}, Case{"rgb:ff/88/00/", "rgb:ff/88/00", false},
                        Case{"rgb:ff/88/0g", "rgb:ff/88/00", false}, Case{"rgb://", "rgb:0/0/0", false}}) {
    EXPECT_EQ(console::sameReportedColour(c.a, c.b), c.same) << c.a << " and " << c.b;
    // Swapped arguments must give the same answer, whichever side has fewer digits.
    EXPECT_EQ(console::sameReportedColour(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
}

}  // namespace
