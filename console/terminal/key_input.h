#pragma once
// Where a terminal device's keys come from, in one of two ways: decoded keys
// from a keyboard terminal (raw mode, the key decoder, never waiting), or one
// byte per key from redirected standard input (waiting for each byte).
#include <functional>
#include <memory>

#include "console/device.h"

namespace console {

class KeyInput {
 public:
  virtual ~KeyInput() = default;

  // The terminal's settings taken over (raw mode) and given back; nothing on
  // redirected input.
  virtual void takeOver() {}
  virtual void giveBack(bool drain) { (void)drain; }

  // The next key, if one is waiting (a keyboard terminal), or the next byte,
  // waiting for it (redirected input).
  virtual KeyRead read() = 0;
  // Sleep until a key may be waiting, a signal arrives or a pending
  // sequence's time is up; returns at once where read() itself waits.
  virtual void wait() = 0;
  // Throw away every key already typed.
  virtual void discard() = 0;
};

// `wakeFd` wakes a wait when a signal arrives (-1: none); a wait for a byte
// lets `onWake` act on the signals each time it wakes.
std::unique_ptr<KeyInput> decodedKeys(int fd, int wakeFd);
std::unique_ptr<KeyInput> byteKeys(int fd, int wakeFd, std::function<void()> onWake);

}  // namespace console
