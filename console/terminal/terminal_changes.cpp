#include "console/terminal/terminal_changes.h"

namespace console {

namespace {

constexpr std::string_view ALT_SENDS_ESCAPE = "\x1b[?1036h";
constexpr std::string_view ALT_AS_FOUND = "\x1b[?1036l";

}  // namespace

std::string TerminalChanges::cursorRestore() const {
  std::string out = "\x1b[0m";
  if (shapeChanged_) out += linuxConsole_ ? std::string("\x1b[?0c") : "\x1b[" + std::to_string(restoreStyle_) + " q";
  if (colourChanged_) out += colourRestore_;
  out += "\x1b[?25h";
  return out;
}

std::string_view TerminalChanges::altSendsEscape() {
  altChanged_ = true;
  return ALT_SENDS_ESCAPE;
}

std::string_view TerminalChanges::modesRestore() const { return altChanged_ ? ALT_AS_FOUND : std::string_view(); }

std::string_view TerminalChanges::modesAgain() const { return altChanged_ ? ALT_SENDS_ESCAPE : std::string_view(); }

}  // namespace console
