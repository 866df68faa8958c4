#pragma once
// The questions asked of the terminal at start and what its answers tell:
// the cursor style to give back (DECRQSS), whether Alt sends an Escape
// prefix (DECRQM 1036), and, as the last question, the device attributes
// (DA1), which every terminal answers: its answer means that the others
// have come or never will. Pure: answers and the time are passed in.
#include <chrono>
#include <optional>
#include <string_view>

#include "console/keyboard/terminal_reply.h"

namespace console {

class TerminalQueries {
 public:
  using Clock = std::chrono::steady_clock;

  // The questions: the cursor style, mode 1036, the device attributes.
  static constexpr std::string_view QUESTIONS = "\x1bP$q q\x1b\\\x1b[?1036$p\x1b[c";
  // How long the end of the program may wait for the answers, from the
  // questions on. Nothing else waits for them.
  static constexpr std::chrono::milliseconds ANSWER_TIME{100};

  void asked(Clock::time_point now);
  bool wereAsked() const { return askedAt_.has_value(); }

  // Takes an answer; returns whether Alt is to be switched to the Escape
  // prefix (it was off).
  bool answer(const TerminalReply& reply);

  // Whether the end of the program should still wait for answers, and until
  // when.
  bool waiting(Clock::time_point now) const;
  std::optional<Clock::time_point> deadline() const;

  // The cursor style reported before the device attributes; 0 (the
  // terminal's default) when none was.
  int cursorStyle() const { return cursorStyle_; }

 private:
  std::optional<Clock::time_point> askedAt_;
  bool answered_ = false;  // the device attributes came
  int cursorStyle_ = 0;
  bool altChanged_ = false;
};

}  // namespace console
