#pragma once
// A program in a pseudo-terminal whose every byte goes into libvterm, a
// terminal emulator independent of the program's own code: the test reads
// libvterm's cells and cursor, and libvterm's answers to the program's
// questions go back to the program as a terminal's would (or replaced by
// the test's own where libvterm has none).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "vterm_screen.h"

namespace emulator {

using namespace std::chrono_literals;
using vterm_model::Cell;
using vterm_model::Cursor;

struct Options {
  std::string term = "xterm-256color";
  std::string folder;     // the program's current folder
  std::string before;     // bytes the terminal shows before the program starts (a shell's settings)
  std::string inputFile;  // standard input from this file instead of the terminal
  // The program's locale (LANG; LC_ALL and LC_CTYPE are unset), and where
  // its locales are (LOCPATH) when not the system's.
  std::string locale = "C.UTF-8";
  std::string localePath;
  // The terminal takes 8-bit characters, not UTF-8.
  bool eightBit = false;
  // The terminal's answers go back this late (a slow link).
  std::chrono::milliseconds answerDelay{0};
  // More of the program's environment, set (or unset where the value is
  // empty).
  std::vector<std::pair<std::string, std::string>> environment;
  // A text cursor colour, which libvterm lacks: the terminal's default as it
  // reports it (none: it reports no colour), and a colour the user set
  // before. OSC 12 sets it, OSC 112 resets it to the default, OSC 12 ; ? is
  // answered (ended by BEL) ahead of libvterm's own answers to what came
  // with it.
  std::optional<std::string> cursorColourDefault;
  std::optional<std::string> cursorColourSet;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(const std::string& program, const Options& options);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // libvterm's answer `from` goes to the program as `to`.
  void replaceAnswer(std::string from, std::string to) { replacements_.emplace_back(std::move(from), std::move(to)); }
  // Whether the terminal reports a cursor colour, and the one set now;
  // nothing while it has its default.
  bool reportsCursorColour() const { return defaultColour_.has_value(); }
  const std::optional<std::string>& cursorColourSet() const { return cursorColour_; }
  // How many answers have reached the program's side so far.
  std::size_t answersDelivered() const { return delivered_; }

  void type(std::string_view bytes);
  // Runs the terminal until `done` holds or the time is up.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);
  bool waitForText(int row, int column, std::string_view text, std::chrono::milliseconds limit = 5s);
  // The exit status (128 + signal for a signal), once the program has ended.
  std::optional<int> waitExit(std::chrono::milliseconds limit = 5s);

  Cell cell(int row, int column) const;
  // The glyphs of a row from `column` on, `length` cells.
  std::string text(int row, int column = 1, int length = 80) const;
  Cursor cursor() const;
  pid_t pid() const { return pid_; }
  // Every byte the program wrote, and what went back as the terminal's answers.
  const std::string& received() const { return received_; }
  const std::string& answered() const { return answered_; }
  // The terminal's settings before the program started, and now.
  const termios& settingsBefore() const { return before_; }
  termios settingsNow() const;

 private:
  void pump(std::chrono::milliseconds timeout);
  // The cursor colour's strings among the bytes received since the last
  // call: the answers they ask for.
  std::string followCursorColour();
  void answer();
  void sendDueAnswers();

  vterm_model::Screen model_;
  std::chrono::milliseconds answerDelay_;
  // Answers held back until their time (answerDelay).
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the program ends
  std::optional<int> status_;
  std::string received_;
  std::string pendingAnswers_;
  std::string answered_;
  std::vector<std::pair<std::string, std::string>> replacements_;
  std::optional<std::string> defaultColour_;  // none: no cursor colour at all
  std::optional<std::string> cursorColour_;
  std::size_t colourScanned_ = 0;
  std::size_t delivered_ = 0;
  termios before_{};
};

}  // namespace emulator
