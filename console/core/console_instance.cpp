#include "console/core/console_instance.h"

#include "console/core/memory_device.h"

namespace console {

namespace {

struct ConsoleState {
  Screen screen;
  std::unique_ptr<Device> device = std::make_unique<MemoryDevice>();
};

ConsoleState& state() {
  static ConsoleState instance;
  return instance;
}

}  // namespace

void installDevice(std::unique_ptr<Device> device) { state().device = std::move(device); }
Device& device() { return *state().device; }
Screen& screen() { return state().screen; }

void resetConsole() {
  state().screen = Screen{};
  state().device = std::make_unique<MemoryDevice>();
}

void flush() { device().present(screen()); }

void actOnSignals() { device().actOnSignals(); }

void waitForKey() {
  flush();
  device().waitForKey();
}

KeyRead nextKey() {
  for (;;) {
    KeyRead read = device().readKey();
    if (read.state != InputState::None) return read;
    waitForKey();
  }
}

void showTextCursor(CursorShape shape) { screen().showCursor(shape); }
void hideTextCursor() { screen().hideCursor(); }

// The device brings the screen up to date itself: a screen left blank is
// then erased once, in the terminal's own colours, not first in black.
void handBack() { device().handBack(screen()); }

}  // namespace console
