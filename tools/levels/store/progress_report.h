#pragma once
// Long work's progress line (form/progress_meter.h) on standard error,
// shown only where standard error is a terminal and -q was not given: a
// pipe or a log never sees it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/levels/form/progress_meter.h"

namespace levels_tool {

class ProgressReport {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Shown on standard error when it is a terminal, unless `quiet`.
  ProgressReport(std::string title, std::uint64_t total, bool quiet);
  // Shown on `descriptor` when `shown`, the time from `clock`.
  ProgressReport(std::string title, std::uint64_t total, bool shown, int descriptor, Clock clock);
  // A line shown and not finished is ended, so that a message after it
  // starts a line of its own.
  ~ProgressReport();
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;

  // `done` of the total are done.
  void advance(std::uint64_t done);
  // The work is done: the line's last form, where it was shown.
  void finish();

 private:
  void put(const std::string& text) const;

  ProgressMeter meter_;
  bool shown_;
  int descriptor_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace levels_tool
