/*
 * Passes the meter's text to a descriptor as the work advances, ends or is given up. Whether the
 * line is shown is settled once, at construction, and each method that writes checks it first.
 */
#include "tools/levels/store/progress_report.h"

#include <unistd.h>

#include <utility>

#include "files/write_all.h"

namespace levels_tool {

ProgressReport::ProgressReport(std::string title, std::uint64_t total, bool quiet)
    : ProgressReport(std::move(title), total, !quiet && ::isatty(STDERR_FILENO) == 1, STDERR_FILENO,
                     std::chrono::steady_clock::now) {}

ProgressReport::ProgressReport(std::string title, std::uint64_t total, bool shown, int descriptor, Clock clock)
    : meter_(std::move(title), total), shown_(shown), descriptor_(descriptor), clock_(std::move(clock)) {
  // The clock is read only for a shown line; advance() needs start_ only then.
  if (shown_) start_ = clock_();
}

// Runs after finish() too: put() skips an empty text from the meter.
ProgressReport::~ProgressReport() {
  if (shown_) put(meter_.abandoned());
}

void ProgressReport::advance(std::uint64_t done) {
  if (shown_) put(meter_.at(done, clock_() - start_));
}

void ProgressReport::finish() {
  if (shown_) put(meter_.finished());
}

void ProgressReport::put(const std::string& text) const {
  // A line for people: a failure to write it is not the work's.
  if (!text.empty()) files::writeAll(descriptor_, text.data(), text.size());
}

}  // namespace levels_tool
