#pragma once
// UTF-8 as the texts and messages of gravlin-levels read it.
#include <cstddef>
#include <string_view>

namespace levels_tool {

// The bytes of the well-formed UTF-8 sequence at s[i] (1 for ASCII), or 0
// where none starts: a stray or cut-short byte, an overlong form, a
// surrogate or a code point past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

}  // namespace levels_tool
