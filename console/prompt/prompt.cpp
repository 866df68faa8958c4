#include "console/prompt/prompt.h"

#include "console/core/console_instance.h"
#include "console/text/fixed_texts.h"
#include "console/text/number_scan.h"

namespace {

using console::NumberTarget;
using console::ScanFailure;
using console::ScannedNumber;

ScannedNumber promptFor(std::string_view prompt, NumberTarget target, console::CallSite where) {
  console::Screen& screen = console::screen();
  for (;;) {
    // Character by character: the prompt wraps where it meets the edge
    // rather than moving to a new row as a whole.
    screen.writeChars(prompt);
    screen.writeChars(console::PROMPT_END);
    const std::string entry = console::readEntry(where);
    screen.lineEnd();
    const ScannedNumber number = console::scanNumber(entry, target);
    if (number.failure != ScanFailure::None) {
      screen.lineEnd();
      screen.writeChars(console::failureText(number.failure));
    } else if (number.next == entry.size()) {
      return number;
    }
    // Refused: the prompt comes back at column 1, two rows further down.
    screen.lineEnd();
    screen.writeChars(console::START_AGAIN);
    screen.lineEnd();
  }
}

}  // namespace

float inputNumber(std::string_view prompt, console::CallSite where) {
  return promptFor(prompt, NumberTarget::Real, where).real;
}

std::int16_t inputInteger(std::string_view prompt, console::CallSite where) {
  return promptFor(prompt, NumberTarget::Integer, where).integer;
}
