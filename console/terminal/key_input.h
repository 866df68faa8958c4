#pragma once
// Where a terminal device's keys come from, in one of two ways: decoded keys
// from a keyboard terminal (raw mode, the key decoder, never waiting), or one
// byte per key from redirected standard input (waiting for each byte).
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/core/device.h"
#include "console/keyboard/terminal_reply.h"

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
  // Sleep until a key may be waiting, a signal arrives, a pending
  // sequence's time is up or `until` has come; returns at once where read()
  // itself waits.
  virtual void waitForKey(std::optional<std::chrono::steady_clock::time_point> until = std::nullopt) = 0;
  // Throw away every key already typed.
  virtual void discard() = 0;
  // The terminal's answers that came in among the keys, oldest first.
  virtual std::optional<TerminalReply> takeReply() { return std::nullopt; }
};

// `wakeFd` wakes a wait when a signal arrives (-1: none); a wait for a byte
// lets `onWake` act on the signals each time it wakes. `eightBit`: the code
// page 437 codes of the bytes 0x80-0xFF typed in an 8-bit character set;
// nullptr for UTF-8.
std::unique_ptr<KeyInput> decodedKeys(int fd, int wakeFd, const std::array<std::uint8_t, 128>* eightBit = nullptr);
std::unique_ptr<KeyInput> byteKeys(int fd, int wakeFd, std::function<void()> onWake);

}  // namespace console
