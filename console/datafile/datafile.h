#pragma once
// Positioned access to the data file, 16-bit words at 1-based byte positions,
// unbuffered. At most one file (file number 1) is open at a time.
#include <cstdint>
#include <string_view>

#include "console/core/call_site.h"
#include "console/text/fixed_texts.h"

void openData(std::string_view name, console::CallSite where = console::CallSite::current());
void putWord(std::int32_t position, std::int16_t value,
             console::CallSite where = console::CallSite::current());
std::int16_t getWord(std::int32_t position,
                     console::CallSite where = console::CallSite::current());
void closeData(console::CallSite where = console::CallSite::current());

namespace console {
// Whether file 1 is open (for tests and the error stop).
bool dataFileOpen();
// Close file 1 if open, ignoring any failure: the program is already on
// its way out (openData registers it to run at every end).
void closeDataQuietly();


// Which system call failed: the same error number means different things
// when a file is being created or written.
enum class DataCall { Open, Create, Read, Write, Close };

// The error stop's text for a failed system call of the data file.
std::string_view dataFailureText(int error, DataCall call);
}  // namespace console
