#pragma once
// What the console needs from the thing it runs on: a place to show the
// screen, a keyboard, a bell and the standard output for reports. The real
// terminal is one such device; tests script an in-memory one.
#include <chrono>
#include <string>
#include <string_view>

namespace console {

class Screen;

enum class InputState {
  Key,     // a key was read; see KeyRead::key
  None,    // no key waiting right now
  End,     // redirected standard input is exhausted
  HangUp,  // the keyboard terminal went away
};

struct KeyRead {
  InputState state = InputState::None;
  std::string key;  // one character, or character 0 and a scan code
};

class Device {
 public:
  virtual ~Device() = default;

  // Bring the visible screen up to date with the model.
  virtual void present(const Screen& screen) = 0;
  virtual void bell() = 0;

  // The next key if one is waiting; never waits on a keyboard terminal. On
  // redirected input this reads the next byte, waiting for it.
  virtual KeyRead readKey() = 0;
  // Sleep until a key may be waiting (input, a signal or a pending deadline).
  virtual void waitForKey() = 0;
  // Act now on the signals that arrived (end, stop, resize), for a wait of
  // the program's own that a signal has cut short.
  virtual void actOnSignals() {}
  // Throw away every key already typed.
  virtual void discardTypeahead() = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;

  // Standard input is the keyboard; standard output is the screen.
  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // Bytes for a redirected standard output. False when standard output did
  // not take them all (a pipe whose reader has gone, any failed write); once
  // it has failed, it is not tried again and every later call is false.
  virtual bool writeStandardOutput(std::string_view bytes) = 0;
  // Where a report goes that standard output would not take.
  virtual void writeStandardError(std::string_view bytes) = 0;

  // Give the terminal back as it was found (settings, cursor, attributes),
  // leaving the screen's contents and the cursor at the output position.
  virtual void handBack(const Screen& screen) = 0;
};

}  // namespace console
