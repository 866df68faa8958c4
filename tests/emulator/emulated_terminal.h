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

struct VTerm;
struct VTermScreen;

namespace emulator {

using namespace std::chrono_literals;

struct Cell {
  std::string glyph;  // UTF-8; a blank for an empty cell
  int foreground = -1;  // palette index 0-15, -1 the terminal's default
  int background = -1;
};

struct Cursor {
  int row = 1, column = 1;  // 1-based
  bool visible = true;
  bool blinking = true;
  int shape = 1;  // libvterm's VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar
};

struct Options {
  std::string term = "xterm-256color";
  std::string folder;     // the program's current folder
  std::string before;     // bytes the terminal shows before the program starts (a shell's settings)
  std::string inputFile;  // standard input from this file instead of the terminal
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(const std::string& program, const Options& options);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // libvterm's answer `from` goes to the program as `to`.
  void replaceAnswer(std::string from, std::string to) { replacements_.emplace_back(std::move(from), std::move(to)); }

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
  // Every byte the program wrote, and what went back as the terminal's answers.
  const std::string& received() const { return received_; }
  const std::string& answered() const { return answered_; }
  // The terminal's settings before the program started, and now.
  const termios& settingsBefore() const { return before_; }
  termios settingsNow() const;

 private:
  void pump(std::chrono::milliseconds timeout);
  void answer();
  static void output(const char* bytes, std::size_t length, void* self);

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the settings can be read after the program ends
  std::optional<int> status_;
  std::string received_;
  std::string pendingAnswers_;
  std::string answered_;
  std::vector<std::pair<std::string, std::string>> replacements_;
  termios before_{};
  Cursor cursor_;

  friend struct Callbacks;
};

}  // namespace emulator
