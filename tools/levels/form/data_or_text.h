#pragma once
// Whether the bytes a file starts with are a data file's rather than a
// text's: a text of levels never holds a zero byte, while a data file holds
// runs of them (the 3 bytes after each record, empty rows) from its start.
#include <cstddef>
#include <string_view>

namespace levels_tool {

// How much of a file is looked at to tell.
inline constexpr std::size_t SNIFFED_BYTES = 64 * 1024;

// A zero byte among the first SNIFFED_BYTES.
bool startsAsDataFile(std::string_view start);

}  // namespace levels_tool
