#pragma once
// The signals that end gravlin-levels from outside (INT, TERM, HUP, QUIT),
// held back while a record is written, so that none cuts the write short.
// SIGKILL cannot be held back.
#include <signal.h>

namespace levels_tool {

class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  // Lets the held signals go, dropping any that arrived.
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  // Takes the signals that arrived meanwhile and lets the rest go: the first
  // one's number, 0 if none came.
  int release();

 private:
  sigset_t held_{};
  sigset_t previous_{};
  bool holding_ = false;
};

}  // namespace levels_tool
