#pragma once
// A file that an ending signal removes before it ends the program by that
// signal: a temporary picture during its long encoding, a change's journal
// while nothing is written yet and the change waits for another's locks.
// Two may be held at once, one inside the other (a merge's conflicts
// replaced while its merged file is being written): each hold names its
// own, and the handler removes both.
#include <signal.h>

#include <array>

#include "tools/levels/store/ending_signals.h"

namespace levels_tool {

class RemovedOnSignal {
 public:
  // The handler in place for the ending signals that are not ignored; no
  // file named yet.
  RemovedOnSignal();
  // The handlers as they were; the file is the caller's again.
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file the innermost hold removes from now on (a name that outlives
  // the hold), or nullptr for none. Named with the signals held, so that
  // none comes between the file's making and its naming.
  static void name(const char* path);
  // Ends the program by `sig` as the handler does, the named files removed.
  [[noreturn]] static void endBy(int sig);

 private:
  std::size_t slot_ = 0;
  std::array<struct sigaction, ENDING_SIGNALS.size()> previous_{};
  std::array<bool, ENDING_SIGNALS.size()> installed_{};
};

}  // namespace levels_tool
