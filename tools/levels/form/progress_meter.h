#pragma once
// The progress of long work as git shows it on a terminal: one line,
// "exporting levels: 45% (45000/99999)", rewritten in place (it ends in a
// carriage return), and at the end ", done." and a line feed. Nothing shows
// until the work has taken a second, so that short work never flickers;
// from then on the line is written again when its percentage moves, or a
// second after it was last written when the count moved. The time is passed
// in.
#include <chrono>
#include <cstdint>
#include <string>

namespace levels_tool {

class ProgressMeter {
 public:
  using Duration = std::chrono::steady_clock::duration;

  static constexpr Duration DELAY = std::chrono::seconds(1);
  static constexpr Duration REFRESH = std::chrono::seconds(1);

  // `title` as the line starts: "exporting levels".
  ProgressMeter(std::string title, std::uint64_t total);

  // What to write now that `done` of the total are done, `elapsed` after
  // the start: a line, or nothing.
  std::string at(std::uint64_t done, Duration elapsed);
  // The line's last form, "exporting levels: 100% (99999/99999), done.\n",
  // where a line was shown; otherwise nothing.
  std::string finished();
  // A line feed where a line was shown, so that what follows (a message
  // of the failure that ended the work) starts a line of its own.
  std::string abandoned();
  bool shown() const { return shown_; }

 private:
  std::string line(std::uint64_t done) const;
  unsigned percent(std::uint64_t done) const;

  std::string title_;
  std::uint64_t total_;
  bool shown_ = false;
  bool ended_ = false;
  std::uint64_t lastDone_ = 0;
  Duration lastWritten_{};
};

}  // namespace levels_tool
