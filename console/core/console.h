#pragma once
// The console services the editor calls: screen output, the key poll and
// the wait for a key, the bell, and (through program_end.h) the two ways the
// program ends. They all work on the one console of console_instance.h.
#include <cstddef>
#include <string>
#include <string_view>

#include "console/core/call_site.h"
#include "console/core/program_end.h"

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
// The next key, or the empty text at once when none is waiting.
Text pollKey();
// Sleeps until a key may be waiting (the screen is shown first), so that a
// loop around pollKey never spins.
void waitForKey();
void beep();
