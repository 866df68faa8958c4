#pragma once
// The key decoder: the bytes a terminal sends in, the key texts the editor
// compares out. A key text is one character (code page 437), or character 0
// followed by the key's PC keyboard scan code for arrows, function keys and
// the other extended keys.
//
// The decoder is pure: it never reads or sleeps, and the time is passed in
// by the caller, so tests inject it. A lone Escape is told from the start of
// a sequence by time: an ESC that is the last byte received becomes Escape
// 50 ms after it arrived; once "ESC [" or "ESC O" has arrived the sequence
// has 1 s for its final byte. Bytes already received are always parsed
// first and never waited for.
//
// Answers of the terminal to the program's own questions (terminal_reply.h)
// are no keys: they are kept aside for takeReply().
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard/terminal_reply.h"

namespace console {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  static constexpr std::size_t CAPACITY = 4096;  // bytes waiting to be decoded
  static constexpr std::chrono::milliseconds ESCAPE_TIMEOUT{50};
  static constexpr std::chrono::milliseconds SEQUENCE_TIMEOUT{1000};

  // Room left in the buffer; the caller reads no more than this, so a burst
  // (a paste) loses nothing: the rest waits in the terminal driver.
  std::size_t space() const { return CAPACITY - pending(); }
  std::size_t pending() const { return buffer_.size() - head_; }
  bool empty() const { return pending() == 0; }

  // Takes as many bytes as fit, all stamped with the time they arrived;
  // returns how many were taken.
  std::size_t feed(std::string_view bytes, Time now);

  // The next complete key, if any, at time now. Incomplete input whose time
  // is up is resolved (a lone ESC becomes Escape) or dropped.
  std::optional<std::string> next(Time now);

  // When next() will have something to say without further input: the
  // arrival time of a key that is already complete, the timeout of a pending
  // ESC or sequence; nothing when the buffer is empty.
  std::optional<Time> deadline() const;

  // Throw away everything received (answers already told apart are kept).
  void clear();

  // The oldest answer that next() has passed over, if any.
  std::optional<TerminalReply> takeReply();

 private:
  enum class Kind { Key, Drop, Incomplete, Reply };
  struct Parse {
    Kind kind = Kind::Drop;
    std::size_t length = 1;  // bytes taken by a key, a drop or a reply
    std::string key;
    TerminalReply reply;
    // For Incomplete: how long it may wait and what it becomes then (a key
    // taking `length` bytes, or, with no key, everything pending is dropped).
    std::chrono::milliseconds timeout{0};
  };

  Parse parse(std::size_t at) const;
  Parse parseEscape(std::size_t at) const;
  std::optional<Parse> parseReply(std::size_t at) const;
  Parse parseControlSequence(std::size_t at) const;
  Parse parseSs3(std::size_t at) const;
  Parse parseUtf8(std::size_t at) const;
  void consume(std::size_t count);

  std::string buffer_;
  std::vector<Time> arrival_;  // one per byte of buffer_
  std::size_t head_ = 0;      // first byte not yet decoded
  std::deque<TerminalReply> replies_;
};

}  // namespace console
