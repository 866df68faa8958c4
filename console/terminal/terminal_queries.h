#pragma once
// The questions asked of the terminal and what its answers tell. At start:
// the cursor style to give back (DECRQSS), whether Alt sends an Escape
// prefix (DECRQM 1036), the text cursor's colour (OSC 12 ; ?), and, as the
// last question, the device attributes (DA1), which every terminal answers:
// its answer means that the others have come or never will. At the end,
// where a prompt changed the cursor colour: the colour once reset to the
// terminal's default, behind which the attributes again. Pure: answers and
// the time are passed in.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard/terminal_reply.h"

namespace console {

class TerminalQueries {
 public:
  using Clock = std::chrono::steady_clock;

  // The questions: the cursor style, mode 1036, the cursor colour, the
  // device attributes.
  static constexpr std::string_view QUESTIONS = "\x1bP$q q\x1b\\\x1b[?1036$p\x1b]12;?\x1b\\\x1b[c";
  // GNU screen passes a DCS string's text on to the terminal it runs in,
  // which shows it, and answers neither the mode nor the colour itself:
  // there only the device attributes are asked.
  static constexpr std::string_view SCREEN_QUESTIONS = "\x1b[c";
  // The cursor colour reset (OSC 112) and asked again: whether the reset
  // gives back what the terminal had, its default.
  static constexpr std::string_view RESET_COLOUR_QUESTIONS = "\x1b]112\x1b\\\x1b]12;?\x1b\\\x1b[c";
  // How long the end of the program may wait for the answers, from the
  // questions on, so that none comes after the terminal is given back (a
  // slow link). Nothing else waits for them.
  static constexpr std::chrono::milliseconds ANSWER_TIME{1000};

  void asked(Clock::time_point now);
  void askedAfterReset(Clock::time_point now);

  // Takes an answer; returns whether it tells that Alt does not send an
  // Escape prefix (the mode is there and off), so that it is to be
  // switched. Answers after the device attributes' answer no question of
  // ours.
  bool answer(const TerminalReply& reply);

  // Whether the end of the program should still wait for answers, and until
  // when.
  bool waiting(Clock::time_point now) const;
  std::optional<Clock::time_point> deadline() const;

  // The cursor style reported before the device attributes; 0 (the
  // terminal's default) when none was.
  int cursorStyle() const { return cursorStyle_; }
  // The cursor colour reported before the device attributes, as reported;
  // empty when none was.
  const std::string& cursorColour() const { return cursorColour_; }
  // Whether the colour reported after the reset is the one reported at
  // start: then that was the terminal's default (which may be no fixed
  // colour at all, as a cursor that takes the colours of its cell), and the
  // reset gives it back. Not when nothing was reported after the reset.
  bool resetGaveTheColourBack() const;

 private:
  std::optional<Clock::time_point> askedAt_;
  bool answered_ = false;  // the device attributes came
  bool afterReset_ = false;
  int cursorStyle_ = 0;
  std::string cursorColour_;
  std::string colourAfterReset_;
};

}  // namespace console
