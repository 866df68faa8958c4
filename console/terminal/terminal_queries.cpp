#include "console/terminal/terminal_queries.h"

namespace console {

namespace {

constexpr int ALT_SENDS_ESCAPE_MODE = 1036;
constexpr int MODE_RESET = 2;

}  // namespace

void TerminalQueries::asked(Clock::time_point now) {
  askedAt_ = now;
  answered_ = false;
}

bool TerminalQueries::answer(const TerminalReply& reply) {
  if (!askedAt_ || answered_) return false;
  switch (reply.kind) {
    case TerminalReply::Kind::DeviceAttributes:
      answered_ = true;
      break;
    case TerminalReply::Kind::CursorColour:
      cursorColour_ = reply.status;
      break;
    case TerminalReply::Kind::StatusString:
      if (auto style = reply.cursorStyle()) cursorStyle_ = *style;
      break;
    case TerminalReply::Kind::ModeState:
      // Only a mode the terminal has and that is off is switched on; a
      // permanent or unknown one stays as it is.
      return reply.mode == ALT_SENDS_ESCAPE_MODE && reply.state == MODE_RESET;
  }
  return false;
}

bool TerminalQueries::waiting(Clock::time_point now) const {
  return askedAt_ && !answered_ && now < *askedAt_ + ANSWER_TIME;
}

std::optional<TerminalQueries::Clock::time_point> TerminalQueries::deadline() const {
  if (!askedAt_ || answered_) return std::nullopt;
  return *askedAt_ + ANSWER_TIME;
}

}  // namespace console
