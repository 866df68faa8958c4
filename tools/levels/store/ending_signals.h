#pragma once
// The signals that end gravlin-levels from outside (INT, TERM, HUP, QUIT),
// held back while a record is written, so that none cuts the write short,
// and while a picture is renamed into place; one the program ignores is left
// ignored. SIGKILL cannot be held back. Once what it interrupted is tidied
// up, the program ends by the signal itself, as it would have without the
// hold, so that a shell running it in a loop stops too.
#include <signal.h>

#include <array>

namespace levels_tool {

inline constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ends the program by `sig`: its default action back in place, the signal
// raised again and let through. Async-signal-safe; for every way the
// program ends on one of these signals.
[[noreturn]] void endBySignal(int sig);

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
