#pragma once
// The word a typo most likely meant, for "did you mean ...?".
#include <optional>
#include <span>
#include <string_view>

namespace levels_tool {

// The word closest to `typed` by edits (a letter added, left out, changed,
// or two neighbours swapped), when it is close enough to be a typo: at most
// two edits and fewer than half the word's letters. The first of equals.
std::optional<std::string_view> nearestWord(std::string_view typed, std::span<const std::string_view> words);

}  // namespace levels_tool
