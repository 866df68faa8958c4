#pragma once
// The key decoder: the bytes a terminal sends in, the key texts the editor
// compares out. A key text is one character (code page 437), or character 0
// followed by the key's PC keyboard scan code for arrows, function keys and
// the other extended keys.
//
// The decoder is pure: it never reads or sleeps, and the time is passed in
// by the caller, so tests inject it. A lone Escape is told from the start of
// a sequence by time: an ESC that is the last byte received becomes Escape
// once its wait is up (100 ms unless the decoder is given another), so that
// the rest of a key split on a slow link still joins it; once "ESC [" or
// "ESC O" has arrived the sequence has 1 s for its final byte. Bytes already
// received are always parsed first and never waited for.
//
// What no key sends is dropped whole, never read as keys: unknown control
// sequences, X10 mouse reports ("ESC [ M" and three bytes), and the strings
// "ESC ]" (OSC, up to BEL or ST, that is "ESC \"), "ESC P" (DCS), "ESC _"
// (APC), "ESC ^" (PM) and "ESC X" (SOS), each up to ST. A string, too, has
// 1 s from its ESC to its end; an ESC inside it that does not begin ST ends
// it there and starts afresh. "ESC P" and "ESC X" with nothing after them
// are Alt+P and Alt+X once that second is up, as a lone "ESC O" is Alt+O.
// A sequence longer than the buffer is dropped as it arrives, up to its end,
// in the buffer's room. One whose time runs out unfinished is dropped as far
// as it came, and what arrives after that is decoded afresh.
//
// Each of these also comes in 8-bit form, one C1 control in place of ESC
// and the byte after it: 0x9B for "ESC [", 0x8F "ESC O", 0x9D "ESC ]", 0x90
// "ESC P", 0x98 "ESC X", 0x9E "ESC ^", 0x9F "ESC _", and 0x9C for ST. In a
// locale of an 8-bit character set a C1 control is the byte 0x80-0x9F
// itself; in UTF-8 it is its code point (U+009B, the bytes C2 9B), and a raw
// byte 0x80-0x9F is a stray continuation byte. The editor never asks for
// 8-bit controls, but a terminal set to send them, or a text that holds
// them, must not make keys of what a sequence carries: a C1 control reads
// as the 7-bit pair it stands for (ending a string, or breaking it off, as
// an ESC does), except that none is an Alt key and an answer in 8-bit form
// is dropped like any other sequence. An ESC before a C1 control is Escape
// at once, as before another ESC. Every other byte from 0xA0 on in an 8-bit
// set is one character of that set, read through the table the caller
// gives.
//
// Answers of the terminal to the program's own questions (terminal_reply.h)
// are no keys either: they are kept aside for takeReply().
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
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
  static constexpr std::chrono::milliseconds ESCAPE_TIMEOUT{100};
  static constexpr std::chrono::milliseconds SHORTEST_ESCAPE_TIMEOUT{10};
  static constexpr std::chrono::milliseconds LONGEST_ESCAPE_TIMEOUT{1000};
  static constexpr std::chrono::milliseconds SEQUENCE_TIMEOUT{1000};

  // How long a lone ESC waits, as ncurses programs take it from ESCDELAY:
  // whole milliseconds from SHORTEST_ to LONGEST_ESCAPE_TIMEOUT; anything
  // else (unset, empty, not a number, out of range) gives ESCAPE_TIMEOUT.
  static std::chrono::milliseconds escapeTimeoutFrom(const char* setting);

  explicit KeyDecoder(std::chrono::milliseconds escapeTimeout = ESCAPE_TIMEOUT) : escapeTimeout_(escapeTimeout) {}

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
  // ESC or sequence; nothing when the buffer is empty and no sequence is
  // under way.
  std::optional<Time> deadline() const;

  // Throw away everything received, also a sequence under way (answers
  // already told apart are kept).
  void clear();

  // The oldest answer that next() has passed over, if any.
  std::optional<TerminalReply> takeReply();

  // Characters typed in an 8-bit character set: the code page 437 code of
  // each byte 0x80-0xFF, 0 for a byte that is none (it is dropped). The
  // bytes 0x80-0x9F are C1 controls whatever the table says.
  using EightBitCodes = std::array<std::uint8_t, 128>;
  void readEightBit(const EightBitCodes& codes) {
    eightBit_ = codes;
    isEightBit_ = true;
  }

 private:
  // The strings, by the byte that names them after ESC: ']' OSC, 'P' DCS,
  // '_' APC, '^' PM, 'X' SOS.
  enum class StringKind : std::uint8_t { Osc, Dcs, Apc, Pm, Sos };
  // A sequence too long for the buffer, whose start has been dropped: what
  // ends the rest of it.
  enum class Overflow : std::uint8_t {
    None,
    ControlSequence,  // a final byte 0x40-0x7E (taken), any other byte below 0x20 or above 0x7E (left)
    String,           // ST
    OscString,        // BEL or ST
  };

  enum class Kind { Key, Drop, Incomplete, Reply };
  struct Parse {
    Kind kind = Kind::Drop;
    std::size_t length = 1;  // bytes taken by a key, a drop or a reply
    std::string key;
    TerminalReply reply;
    // For Incomplete: how long it may wait and what it becomes then (a key
    // taking `length` bytes, or, with no key, everything pending is dropped),
    // and what it goes on as if it fills the whole buffer, once the
    // `opening` bytes of its introducer are gone.
    std::chrono::milliseconds timeout{0};
    Overflow continues = Overflow::None;
    std::size_t opening = 0;
  };

  Parse parse(std::size_t at) const;
  Parse parseEscape(std::size_t at) const;
  // A whole control sequence or string that no key sends: a terminal's
  // answer if it is one, else dropped.
  Parse replyOrDrop(std::size_t at, std::size_t length) const;
  // What an introducer of `opening` bytes at `at` begins, in either form,
  // by the byte that names it after ESC; nothing when it begins none of
  // the sequences or strings.
  std::optional<Parse> parseIntroduced(std::size_t at, char name, std::size_t opening) const;
  Parse parseControlSequence(std::size_t at, std::size_t opening) const;
  // The control sequences of their own shape, from the byte after CSI on:
  // 'M' and '['.
  Parse parseMouseReport(std::size_t at, std::size_t m) const;
  Parse parseLinuxFunctionKey(std::size_t at, std::size_t bracket) const;
  Parse parseSs3(std::size_t at, std::size_t opening) const;
  Parse parseString(std::size_t at, std::size_t opening, StringKind kind) const;
  Parse parseUtf8(std::size_t at) const;
  // Drops the bytes of an overflowing sequence up to its end; false while it
  // goes on and its time is not up.
  bool dropOverflow(Time now);
  void consume(std::size_t count);
  void emptyBuffer();

  std::chrono::milliseconds escapeTimeout_;
  std::string buffer_;
  std::vector<Time> arrival_;  // one per byte of buffer_
  std::size_t head_ = 0;      // first byte not yet decoded
  Overflow overflow_ = Overflow::None;
  Time overflowStart_{};  // when the overflowing sequence's ESC arrived
  std::deque<TerminalReply> replies_;
  EightBitCodes eightBit_{};
  bool isEightBit_ = false;
};

}  // namespace console
