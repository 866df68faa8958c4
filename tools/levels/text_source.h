#pragma once
// The text an import reads: a named file, or standard input for "-".
#include <cstddef>
#include <string>

namespace levels_tool {

// How `import` names standard input in its messages.
inline constexpr const char* STANDARD_INPUT_NAME = "<stdin>";
// A level's text is under 3 KiB, a document of every level under 80 MiB;
// more than these is no such text.
inline constexpr std::size_t LEVEL_TEXT_LIMIT = 64 * 1024;
inline constexpr std::size_t DOCUMENT_LIMIT = 128 * 1024 * 1024;

// The name of a source in messages.
std::string sourceName(const std::string& source);

// The whole source as bytes; a Failure, told of the command, when it cannot
// be read or is longer than `limit`.
std::string readTextSource(const std::string& command, const std::string& source, std::size_t limit);

}  // namespace levels_tool
