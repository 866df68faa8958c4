/*
 * Builds the strings that show progress and leaves writing them to the caller. at() decides
 * whether a line is due and remembers what it last gave; finished() and abandoned() each end the
 * meter, only where at() gave a line, and from then on all three return empty strings.
 */
#include "tools/levels/form/progress_meter.h"

#include <utility>

namespace levels_tool {

ProgressMeter::ProgressMeter(std::string title, std::uint64_t total) : title_(std::move(title)), total_(total) {}

unsigned ProgressMeter::percent(std::uint64_t done) const {
  // A total of 0 counts as complete, which also keeps the division below from dividing by 0.
  if (total_ == 0 || done >= total_) return 100;
  return static_cast<unsigned>(done * 100 / total_);
}

std::string ProgressMeter::line(std::uint64_t done) const {
  return title_ + ": " + std::to_string(percent(done)) + "% (" + std::to_string(done) + "/" +
         std::to_string(total_) + ")";
}

std::string ProgressMeter::at(std::uint64_t done, Duration elapsed) {
  if (ended_ || elapsed < DELAY) return {};
  const bool moved = !shown_ || percent(done) != percent(lastDone_) ||
                     (done != lastDone_ && elapsed - lastWritten_ >= REFRESH);
  if (!moved) return {};
  shown_ = true;
  lastDone_ = done;
  lastWritten_ = elapsed;
  return line(done) + "\r";
}

std::string ProgressMeter::finished() {
  if (!shown_ || ended_) return {};
  ended_ = true;
  return line(total_) + ", done.\n";
}

std::string ProgressMeter::abandoned() {
  if (!shown_ || ended_) return {};
  ended_ = true;
  return "\n";
}

}  // namespace levels_tool
