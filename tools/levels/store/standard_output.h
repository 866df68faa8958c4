#pragma once
// Bytes to standard output, all of them or a Failure; notes to standard
// error.
#include <string>
#include <string_view>

namespace levels_tool {

void writeStandardOutput(std::string_view text);
// Writes what `pending` collected once it holds about 256 KiB, and empties
// it, so that a long output takes few writes and memory that does not grow
// with it; what is left goes out with writeStandardOutput at the end.
void writeWhenFull(std::string& pending);
// A note for people on standard error: a write's summary. Its names are
// escaped as every message's; a failure to write it is not the command's.
void writeStandardError(std::string_view text);

}  // namespace levels_tool
