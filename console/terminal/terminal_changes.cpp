/*
 * Turns recorded changes to the terminal into the bytes that undo them. The setters keep flags and
 * strings; the const builders only assemble bytes from these, sending nothing and clearing no
 * flag, so a restore can be built repeatedly.
 */
#include "console/terminal/terminal_changes.h"

namespace console {

namespace {

constexpr std::string_view ALT_SENDS_ESCAPE = "\x1b[?1036h";
constexpr std::string_view ALT_AS_FOUND = "\x1b[?1036l";
constexpr int BLINKING_BLOCK = 1;

}  // namespace

std::string TerminalChanges::cursorRestore() const {
  std::string out = "\x1b[0m";
  if (shapeChanged_) out += linuxConsole_ ? std::string("\x1b[?0c") : "\x1b[" + std::to_string(restoreStyle_) + " q";
  if (colourChanged_) out += colourRestore_;
  out += "\x1b[?25h";
  return out;
}

void TerminalChanges::setCursorStyleToRestore(int style) { restoreStyle_ = style == BLINKING_BLOCK ? 0 : style; }

std::string_view TerminalChanges::altSendsEscape() {
  // The flag is set before the caller sends anything, so a restore armed in between already
  // switches Alt back.
  if (altChanged_) return {};
  altChanged_ = true;
  return ALT_SENDS_ESCAPE;
}

void TerminalChanges::setCursorColourReported(std::string_view colour) {
  colourRestore_ = "\x1b]12;" + std::string(colour) + "\x1b\\";
}

std::string_view TerminalChanges::keypadTransmit(std::string on, std::string off) {
  keypadOn_ = std::move(on);
  keypadOff_ = std::move(off);
  // A view into the member, valid only until the next call replaces the string.
  return keypadOn_;
}

std::string_view TerminalChanges::alternateCharacters(std::string enable, std::string off) {
  alternateEnable_ = std::move(enable);
  alternateOff_ = std::move(off);
  return alternateEnable_;
}

std::string TerminalChanges::modesRestore() const {
  std::string out = alternateOff_;
  if (altChanged_) out += ALT_AS_FOUND;
  out += keypadOff_;
  return out;
}

std::string TerminalChanges::modesAgain() const {
  std::string out = alternateEnable_;
  // altChanged_ outlasts a stop, so the switch is repeated here, where altSendsEscape() would
  // return nothing.
  if (altChanged_) out += ALT_SENDS_ESCAPE;
  out += keypadOn_;
  return out;
}

}  // namespace console
