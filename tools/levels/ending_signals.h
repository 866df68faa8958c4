#pragma once
// The signals that end gravlin-levels from outside (INT, TERM, HUP, QUIT),
// held back while a record is written, so that none cuts the write short,
// and while a picture is renamed into place; one the program ignores is left
// ignored. SIGKILL cannot be held back.
#include <signal.h>

#include <array>

namespace levels_tool {

inline constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  // The first held signal that has arrived and waits, 0 if none; it stays
  // held.
  int pending() const;

 private:
  sigset_t held_{};
  sigset_t previous_{};
  bool holding_ = false;
};

}  // namespace levels_tool
