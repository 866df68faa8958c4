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
// Hold the words at positions first to last of file 1 (two bytes each)
// until closeData, so that no other program that locks them reads or writes
// them meanwhile; a wait for another's hold gives way to signals. For
// writing, room is then reserved on the disk for every one of those bytes,
// so that a full disk ends in "Disco pieno" before any of them changes, or,
// where the file system cannot reserve room, their old bytes are kept, to be
// put back should the disk fill up halfway. A position below 1, a closed
// file or an access that does not allow the transfer are left for the
// transfers themselves to report.
void lockReserveOrKeep(std::int32_t first, std::int32_t last,
                       console::CallSite where = console::CallSite::current());
void lockForReading(std::int32_t first, std::int32_t last,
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
