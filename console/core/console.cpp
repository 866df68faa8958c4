/*
 * Carries the editor's console calls to the shared screen model and device. Text output changes
 * only the model, which the device shows at the next flush, such as the one in waitForKey or beep.
 * Arguments out of range go to errorStop, which never returns, so the code after a check sees only
 * valid values.
 */
#include "console/core/console.h"

#include "console/core/console_instance.h"
#include "console/text/fixed_texts.h"
#include "console/text/number_format.h"

using console::screen;

void clearScreen() { screen().clear(); }

void setColour(int foreground, console::CallSite where) {
  if (foreground < 0 || foreground > 31) errorStop(console::ILLEGAL_CALL, where);
  screen().setForeground(foreground);
}

void locate(int row, int column, console::CallSite where) {
  if (row < 1 || row > console::SCREEN_ROWS || column < 1 || column > console::SCREEN_COLUMNS) {
    errorStop(console::ILLEGAL_CALL, where);
  }
  screen().setPosition(row, column);
}

void printText(std::string_view text) { screen().writeText(text); }

void printLine(std::string_view text) {
  screen().writeText(text);
  screen().lineEnd();
}

void printNumber(float value) { printLine(console::formatNumber(value)); }

Text hexText(long value) {
  // Adding 65536 gives the 16-bit pattern: -1 becomes 65535. Lower values skip this and wrap to 32
  // bits in the cast, so -32769 becomes 4294934527.
  if (value < 0 && value >= -32768) value += 65536;
  return console::hexDigits(static_cast<std::uint32_t>(value));
}

Text charText(int code, console::CallSite where) {
  if (code < 0 || code > 255) errorStop(console::ILLEGAL_CALL, where);
  return Text(1, static_cast<char>(code));
}

Text joinText(std::string_view a, std::string_view b, console::CallSite where) {
  if (a.size() + b.size() > MAX_TEXT) errorStop(console::ILLEGAL_CALL, where);
  Text joined(a);
  joined += b;
  return joined;
}

Text pollKey() {
  console::KeyRead read = console::device().readKey();
  switch (read.state) {
    case console::InputState::Key:
      return read.key;
    case console::InputState::End:
    case console::InputState::HangUp:
      // This throws ProgramExit, so control never falls through to the None case.
      endProgram();
    case console::InputState::None:
      break;
  }
  return {};
}

void waitForKey() { console::waitForKey(); }

void beep() {
  // Shows pending output first, so the bell doesn't sound before the text written ahead of it.
  console::flush();
  console::device().bell();
}
