// The progress line reaches its descriptor only where it is shown, timed
// by the clock it is given.
#include "tools/levels/store/progress_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>

namespace levels_tool {
namespace {

using namespace std::chrono_literals;

// Each test hands the report the pipe's write end and a clock it moves by hand, then reads the
// other end to see exactly which bytes were sent and when.
class ProgressReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without O_NONBLOCK, reading an empty pipe whose write end is still open would hang; here it
    // returns -1 and ends the loop in written().
    ASSERT_EQ(::pipe2(ends_.data(), O_NONBLOCK), 0);
  }
  void TearDown() override {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  // What reached the pipe so far.
  std::string written() {
    std::string text;
    char piece[256];
    // Reading empties the pipe, so a call gives just what was sent since the previous one.
    for (ssize_t n; (n = ::read(ends_[0], piece, sizeof piece)) > 0;) text.append(piece, static_cast<std::size_t>(n));
    return text;
  }
  // The function reads now_ when it is called, so assigning now_ moves the time for a report
  // already built.
  ProgressReport::Clock clock() {
    return [this] { return std::chrono::steady_clock::time_point() + now_; };
  }

  std::array<int, 2> ends_{};
  std::chrono::steady_clock::duration now_{};
};

TEST_F(ProgressReportTest, ShownItWritesWhatTheMeterGivesAtTheClocksTimes) {
  {
    ProgressReport report("exporting levels", 200, true, ends_[1], clock());
    now_ = 400ms;
    report.advance(50);
    EXPECT_EQ(written(), "");
    now_ = 1200ms;
    report.advance(90);
    EXPECT_EQ(written(), "exporting levels: 45% (90/200)\r");
    // The last advance told 90 of 200, yet finish writes the full count, without the clock having
    // moved.
    report.finish();
    EXPECT_EQ(written(), "exporting levels: 100% (200/200), done.\n");
  }
  EXPECT_EQ(written(), "") << "a finished line is not ended again";
}

TEST_F(ProgressReportTest, ALineLeftUnfinishedIsEndedAndOneNotShownWritesNothing) {
  {
    ProgressReport report("reading texts", 10, true, ends_[1], clock());
    now_ = 2s;
    report.advance(3);
  }
  // The "\r" came with the advance and the "\n" from the destructor, as finish was not called.
  EXPECT_EQ(written(), "reading texts: 30% (3/10)\r\n");
  {
    ProgressReport report("reading texts", 10, false, ends_[1], clock());
    // Three seconds pass here, more than the two that brought out a line above, so the silence
    // comes from the false argument and not from the timing.
    now_ = 5s;
    report.advance(3);
    report.finish();
  }
  EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace levels_tool
