#pragma once
// The console services the editor calls: screen output, the key poll, the
// bell and the two ways the program ends. All of them work on one console
// (a screen model and a device) that tests can replace and reset.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/call_site.h"
#include "console/device.h"
#include "console/screen.h"

// A text: bytes in code page 437.
using Text = std::string;

inline constexpr std::size_t MAX_TEXT = 32767;

void clearScreen();
void setColour(int foreground, console::CallSite where = console::CallSite::current());
void locate(int row, int column, console::CallSite where = console::CallSite::current());
void printText(std::string_view text);
void printLine(std::string_view text);
void printNumber(float value);
// Negative values from -32768 on are shown as their 16-bit pattern.
Text hexText(long value);
Text charText(int code, console::CallSite where = console::CallSite::current());
// Joins two texts; a result longer than MAX_TEXT is an illegal call.
Text joinText(std::string_view a, std::string_view b,
              console::CallSite where = console::CallSite::current());
Text pollKey();
void beep();

// The normal end: data file closed, screen left as it is, status 0.
[[noreturn]] void endProgram();
// The error stop: a one-line report naming the failing call site, the data
// file closed, a key wait on an interactive console, status 1.
[[noreturn]] void errorStop(std::string_view message,
                            console::CallSite where = console::CallSite::current());

namespace console {

inline constexpr std::string_view ILLEGAL_CALL = "Chiamata di funzione non lecita";
inline constexpr std::string_view MODULE_NAME = "GRAVLIN";

// Replace the device the console runs on; the screen model is kept.
void installDevice(std::unique_ptr<Device> device);
Device& device();
Screen& screen();
// A fresh screen on a fresh in-memory device (for tests).
void resetConsole();

// Show the model on the device.
void flush();
// Sleep until a key may be waiting; the screen is flushed first.
void waitForInput();
// The next key, waiting for it; nothing when redirected input has ended. A
// hung-up terminal ends the program as endProgram does.
std::optional<Text> waitKey();

void showTextCursor(CursorShape shape);
void hideTextCursor();

// Where the error stop and the break write: the screen when standard output
// is the console, else standard output itself.
void reportText(std::string_view text);
void reportLineEnd();

// The call site as "SSSS:OOOO": a hash of the source file's name and the line.
std::string callSite(const console::CallSite& where);

// Steps shared by the error stop and the break: close the data file, the key
// wait on an interactive console, then end with the given status.
[[noreturn]] void finishStop(int status);

// Hand the console back (final flush, terminal restored); safe to repeat.
void handBack();

}  // namespace console
