#pragma once
// Positioned access to the data file, 16-bit words at 1-based byte positions,
// unbuffered. At most one file (file number 1) is open at a time.
#include <cstdint>
#include <source_location>
#include <string_view>

void openData(std::string_view name, std::source_location where = std::source_location::current());
void putWord(std::int32_t position, std::int16_t value,
             std::source_location where = std::source_location::current());
std::int16_t getWord(std::int32_t position,
                     std::source_location where = std::source_location::current());
void closeData(std::source_location where = std::source_location::current());

namespace console {
// Whether file 1 is open (for tests and the error stop).
bool dataFileOpen();
// Close file 1 if open, ignoring any failure: the error stop is already
// on its way out and has its report written.
void closeDataQuietly();
}  // namespace console
