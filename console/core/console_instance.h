#pragma once
// The one console the services work on: a screen model and the device it is
// shown on. The program installs the real terminal; tests install a scripted
// in-memory device and reset the whole console between cases.
#include <memory>

#include "console/core/device.h"
#include "console/text/screen.h"

namespace console {

// Replace the device the console runs on; the screen model is kept.
void installDevice(std::unique_ptr<Device> device);
Device& device();
Screen& screen();
// A fresh screen on a fresh in-memory device.
void resetConsole();

// Show the model on the device.
void flush();
// Sleep until a key may be waiting; the screen is flushed first.
void waitForKey();
// Act on the signals that arrived, as every wait for a key does; after a
// wait elsewhere that a signal has cut short.
void actOnSignals();
// The next key, waiting for it: a key, the end of redirected input, or a
// hung-up terminal. Never InputState::None.
KeyRead nextKey();

void showTextCursor(CursorShape shape);
void hideTextCursor();

// Hand the console back (the last changes shown, terminal restored); safe
// to repeat.
void handBack();

}  // namespace console
