#pragma once
// Bytes to standard output, all of them or a Failure; lines to standard
// error.
#include <string>
#include <string_view>

namespace levels_tool {

void writeStandardOutput(std::string_view text);
// Writes what `pending` collected once it holds about 256 KiB, and empties
// it, so that a long output takes few writes and memory that does not grow
// with it; what is left goes out with writeStandardOutput at the end.
void writeWhenFull(std::string& pending);
// One line for people on standard error, the line feed added: a message, a
// fault, a write's summary. Its control characters are escaped, so that a
// name in it cannot break the line; a failure to write it is not the
// command's.
void writeErrorLine(std::string_view line);

}  // namespace levels_tool
