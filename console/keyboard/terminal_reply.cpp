#include "console/keyboard/terminal_reply.h"

#include <array>

namespace console {

namespace {

constexpr char ESC = '\x1b';

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

ReplyScan incomplete() { return ReplyScan{ReplyScan::Result::Incomplete, 0, {}}; }
ReplyScan notAReply() { return ReplyScan{}; }
ReplyScan complete(std::size_t length, TerminalReply reply) {
  return ReplyScan{ReplyScan::Result::Complete, length, std::move(reply)};
}

// "ESC P Ps $ r text ESC \": Ps 1 for a request the terminal understood, 0
// for one it did not (older terminals swap the two, so only the text counts),
// the text the setting's own control sequence without its CSI.
ReplyScan scanStatusString(std::string_view bytes) {
  constexpr std::string_view OPENING = "\x1bP?$r";  // '?' stands for the digit
  for (std::size_t i = 2; i < OPENING.size(); ++i) {
    if (i >= bytes.size()) return incomplete();
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool fits = OPENING[i] == '?' ? (c == '0' || c == '1') : c == static_cast<unsigned char>(OPENING[i]);
    if (!fits) return notAReply();
  }
  TerminalReply reply;
  reply.kind = TerminalReply::Kind::StatusString;
  for (std::size_t i = OPENING.size(); i < bytes.size(); ++i) {
    if (bytes[i] != ESC) continue;
    if (i + 1 >= bytes.size()) return incomplete();
    // Cut short by another sequence: what came so far is no answer, and the
    // ESC is read afresh.
    if (bytes[i + 1] != '\\') return complete(i, reply);
    reply.status = std::string(bytes.substr(OPENING.size(), i - OPENING.size()));
    return complete(i + 2, reply);
  }
  return incomplete();
}

// "ESC [ ? Pm c" and "ESC [ ? Pd ; Ps $ y".
ReplyScan scanPrivateReport(std::string_view bytes) {
  std::size_t p = 3;
  std::array<int, 2> values{};
  std::size_t count = 0;
  bool digits = false;
  while (p < bytes.size() && inRange(static_cast<unsigned char>(bytes[p]), 0x30, 0x3F)) {
    const char c = bytes[p];
    if (c >= '0' && c <= '9') {
      if (count < values.size() && values[count] < 100000) values[count] = values[count] * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      ++count;
    }
    ++p;
  }
  if (digits) ++count;
  const std::size_t intermediates = p;
  while (p < bytes.size() && inRange(static_cast<unsigned char>(bytes[p]), 0x20, 0x2F)) ++p;
  if (p >= bytes.size()) return incomplete();
  const char final = bytes[p];
  const std::string_view between = bytes.substr(intermediates, p - intermediates);
  TerminalReply reply;
  if (final == 'c' && between.empty()) {
    reply.kind = TerminalReply::Kind::DeviceAttributes;
    return complete(p + 1, reply);
  }
  if (final == 'y' && between == "$" && count == 2) {
    reply.kind = TerminalReply::Kind::ModeState;
    reply.mode = values[0];
    reply.state = values[1];
    return complete(p + 1, reply);
  }
  return notAReply();
}

// "ESC ] 12 ; colour" up to BEL or ST. A colour holds only printable
// characters; anything else is no answer of ours.
ReplyScan scanCursorColour(std::string_view bytes) {
  constexpr std::string_view OPENING = "\x1b]12;";
  for (std::size_t i = 2; i < OPENING.size(); ++i) {
    if (i >= bytes.size()) return incomplete();
    if (bytes[i] != OPENING[i]) return notAReply();
  }
  for (std::size_t i = OPENING.size(); i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t end = 0;
    if (c == 0x07) {
      end = i + 1;
    } else if (c == ESC) {
      if (i + 1 >= bytes.size()) return incomplete();
      if (bytes[i + 1] != '\\') return notAReply();
      end = i + 2;
    } else if (c < 0x20 || c > 0x7E) {
      return notAReply();
    } else {
      continue;
    }
    TerminalReply reply;
    reply.kind = TerminalReply::Kind::CursorColour;
    reply.status = std::string(bytes.substr(OPENING.size(), i - OPENING.size()));
    // A colour is short; a longer text would not fit the restore.
    if (reply.status.empty() || reply.status == "?" || reply.status.size() > 64) return notAReply();
    return complete(end, reply);
  }
  return incomplete();
}

}  // namespace

std::optional<int> TerminalReply::cursorStyle() const {
  if (kind != Kind::StatusString || status.size() < 3 || status.size() > 4) return std::nullopt;
  if (status.substr(status.size() - 2) != " q") return std::nullopt;
  int style = 0;
  for (std::size_t i = 0; i + 2 < status.size(); ++i) {
    if (status[i] < '0' || status[i] > '9') return std::nullopt;
    style = style * 10 + (status[i] - '0');
  }
  if (style > 6) return std::nullopt;
  return style;
}

ReplyScan scanReply(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != ESC) return notAReply();
  if (bytes[1] == 'P') return scanStatusString(bytes);
  if (bytes[1] == ']') return scanCursorColour(bytes);
  if (bytes[1] == '[') {
    if (bytes.size() < 3) return notAReply();  // the decoder waits for more itself
    if (bytes[2] == '?') return scanPrivateReport(bytes);
  }
  return notAReply();
}

}  // namespace console
