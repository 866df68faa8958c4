#pragma once
// The real terminal: the screen model shown on a colour text terminal
// (xterm, VTE, tmux, kitty, the Linux console) and its keyboard decoded.
//
// TerminalDevice is the console::Device on real file descriptors: raw mode
// on the keyboard terminal, one write per flush through the renderer, the key
// decoder, the wait in poll(2), the signals, the questions asked of the
// terminal at start, and the restore that runs on every way out.
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/core/device.h"
#include "console/terminal/glyph_set.h"
#include "console/terminal/key_input.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_capabilities.h"
#include "console/terminal/terminal_queries.h"
#include "console/text/screen.h"

namespace console {

// Where a TerminalDevice reads and draws.
struct TerminalSetup {
  int inputFd = 0;
  bool inputIsTerminal = false;  // decoded keys and raw mode on inputFd; else one byte per key
  int outputFd = -1;             // the terminal the screen is drawn on; -1: nowhere
  bool outputIsConsole = false;  // standard output is that terminal
  int standardOutputFd = 1;      // reports when standard output is not the console; -1: closed at start
  int standardErrorFd = 2;       // reports that standard output would not take
  TerminalCapabilities capabilities;  // of the terminal drawn on
  // Ask the terminal at start for what is to be given back (the keyboard is
  // the terminal the screen is drawn on, and it takes such questions).
  bool askTerminal = false;
  // The terminal is GNU screen's: only what screen answers itself is asked.
  bool gnuScreen = false;
  // The keyboard is the terminal drawn on: keypad transmit mode is set there.
  bool keypadMode = false;
  // The glyphs in the locale's character set; the keys typed in it too.
  GlyphSet glyphs{};
  // Take over the process's signals (SIGTERM, SIGTSTP, SIGWINCH, fatal ones,
  // atexit, std::terminate). Only one such device at a time.
  bool handleSignals = false;
  bool ownsOutputFd = false;
};

class TerminalDevice : public Device {
 public:
  // The process's own streams: keys from standard input (decoded when it is
  // a terminal), the screen on standard output when it is a terminal, else
  // on /dev/tty, else nowhere; signals handled. A terminal that cannot
  // address the cursor is drawn on nowhere; when it is the keyboard too,
  // there is no device: the reason is on standard error, and the terminal
  // is untouched.
  static std::unique_ptr<TerminalDevice> forProcess();

  explicit TerminalDevice(const TerminalSetup& setup);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const Screen& screen) override;
  void bell() override;
  KeyRead readKey() override;
  void waitForKey() override;
  void actOnSignals() override { handleSignals(); }
  void discardTypeahead() override;
  void pause(std::chrono::milliseconds duration) override;
  bool inputIsConsole() const override { return setup_.inputIsTerminal; }
  bool outputIsConsole() const override { return setup_.outputIsConsole; }
  bool writeStandardOutput(std::string_view bytes) override;
  void writeStandardError(std::string_view bytes) override;
  void handBack(const Screen& screen) override;

  // For tests and the benchmark.
  const Renderer& renderer() const { return renderer_; }
  std::size_t writes() const { return writes_; }

 private:
  void updateSize();
  // After the end: the line that says the terminal was too small for the
  // whole screen at some time during the run, if it was; never waiting.
  void tellTooSmall();
  void send(std::string_view bytes);
  // Whether a recorded signal ends the program; throws ProgramExit unless
  // the hand-back has begun.
  bool endOnSignal();
  // The emergency restore armed for what the terminal shows now.
  void armRestore();
  void takeReplies();
  // Answers still on their way would reach the shell as typed text.
  void awaitAnswers();
  // At the normal end, where a prompt changed the cursor colour: the
  // terminal's own reset, which stands where it gives back the colour
  // reported at start (the terminal's default, which may be a cursor that
  // takes its cell's colours); otherwise the reported colour is set again.
  void resetCursorColour();
  void handleSignals();
  // Hand the terminal back, stop on this signal, take it again.
  void suspend(int stopSignal);
  void resume();
  void resize();

  TerminalSetup setup_;
  Renderer renderer_;
  std::unique_ptr<KeyInput> input_;
  TerminalQueries queries_;
  bool outputDead_ = false;
  bool standardOutputFailed_ = false;
  bool handedBack_ = false;
  int endingSignal_ = 0;  // the signal the program is ending on, once known
  bool signalsInstalled_ = false;
  // The last size seen that was smaller than the screen; 0 while none was.
  int smallRows_ = 0;
  int smallColumns_ = 0;
  std::size_t writes_ = 0;
};

}  // namespace console
