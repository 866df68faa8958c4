// The progress line: nothing for the first second, then a line rewritten
// in place when its percentage moves or a second passed, and its end.
#include "tools/levels/form/progress_meter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using levels_tool::ProgressMeter;
using std::chrono::milliseconds;

TEST(ProgressMeter, ShowsNothingForShortWork) {
  ProgressMeter meter("exporting levels", 99999);
  EXPECT_EQ(meter.at(50000, milliseconds(999)), "");
  EXPECT_EQ(meter.at(99999, milliseconds(999)), "");
  EXPECT_FALSE(meter.shown());
  EXPECT_EQ(meter.finished(), "");
  EXPECT_EQ(meter.abandoned(), "");
}

TEST(ProgressMeter, RewritesItsLineAsThePercentageMovesOrASecondPasses) {
  ProgressMeter meter("exporting levels", 99999);
  const struct {
    std::uint64_t done;
    int ms;
    const char* written;
  } steps[] = {
      {10, 500, ""},
      {45000, 1000, "exporting levels: 45% (45000/99999)\r"},  // the first after a second
      {45010, 1100, ""},                                     // the same percentage
      {45999, 1999, ""},
      {46000, 2000, "exporting levels: 46% (46000/99999)\r"},
      {46001, 2999, ""},
      {46002, 3000, "exporting levels: 46% (46002/99999)\r"},  // a second since the last
      {46002, 5000, ""},                                     // nothing moved
      {99999, 5100, "exporting levels: 100% (99999/99999)\r"},
  };
  for (const auto& step : steps) EXPECT_EQ(meter.at(step.done, milliseconds(step.ms)), step.written) << step.done;
  EXPECT_EQ(meter.finished(), "exporting levels: 100% (99999/99999), done.\n");
  // Once ended, nothing more.
  EXPECT_EQ(meter.at(99999, milliseconds(9000)), "");
  EXPECT_EQ(meter.abandoned(), "");
}

TEST(ProgressMeter, WorkCutShortEndsItsLineAndNoWorkIsDoneAtOnce) {
  ProgressMeter cut("reading texts", 3);
  EXPECT_EQ(cut.at(1, milliseconds(1500)), "reading texts: 33% (1/3)\r");
  EXPECT_EQ(cut.abandoned(), "\n");
  EXPECT_EQ(cut.finished(), "");

  ProgressMeter none("rendering levels", 0);
  EXPECT_EQ(none.at(0, milliseconds(1000)), "rendering levels: 100% (0/0)\r");
  EXPECT_EQ(none.finished(), "rendering levels: 100% (0/0), done.\n");
}

}  // namespace
