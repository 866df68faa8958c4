/*
 * Tracks one round of questions at a time: a round opens with a time stamp, takes answers until
 * the device attributes arrive, then ignores the rest. The round after the colour reset keeps its
 * colour apart, so the two can be compared.
 */
#include "console/terminal/terminal_queries.h"

#include "console/terminal/reported_colour.h"

namespace console {

namespace {

constexpr int ALT_SENDS_ESCAPE_MODE = 1036;
constexpr int MODE_RESET = 2;

}  // namespace

void TerminalQueries::asked(Clock::time_point now) {
  askedAt_ = now;
  answered_ = false;
}

void TerminalQueries::askedAfterReset(Clock::time_point now) {
  asked(now);
  // Stays set: style and mode answers change nothing from here on.
  afterReset_ = true;
  colourAfterReset_.clear();
}

bool TerminalQueries::resetGaveTheColourBack() const {
  // Two missing colours do not count as a match.
  return !colourAfterReset_.empty() && !cursorColour_.empty() && sameReportedColour(colourAfterReset_, cursorColour_);
}

bool TerminalQueries::answer(const TerminalReply& reply) {
  if (!askedAt_ || answered_) return false;
  switch (reply.kind) {
    case TerminalReply::Kind::DeviceAttributes:
      answered_ = true;
      break;
    case TerminalReply::Kind::CursorColour:
      (afterReset_ ? colourAfterReset_ : cursorColour_) = reply.status;
      break;
    case TerminalReply::Kind::StatusString:
      if (auto style = reply.cursorStyle(); style && !afterReset_) cursorStyle_ = *style;
      break;
    case TerminalReply::Kind::ModeState:
      // Only a mode the terminal has and that is off is switched on; a
      // permanent or unknown one stays as it is.
      return !afterReset_ && reply.mode == ALT_SENDS_ESCAPE_MODE && reply.state == MODE_RESET;
  }
  return false;
}

bool TerminalQueries::waiting(Clock::time_point now) const {
  // The limit is exclusive: asked at 0 ms, 999 still waits and 1000 does not. answer() checks no
  // time, so it still takes a later reply.
  return askedAt_ && !answered_ && now < *askedAt_ + ANSWER_TIME;
}

std::optional<TerminalQueries::Clock::time_point> TerminalQueries::deadline() const {
  if (!askedAt_ || answered_) return std::nullopt;
  return *askedAt_ + ANSWER_TIME;
}

}  // namespace console
