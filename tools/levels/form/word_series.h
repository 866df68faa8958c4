#pragma once
// Words as a message lists them: "a", "a and b", "a, b and c".
#include <span>
#include <string>

namespace levels_tool {

std::string wordSeries(std::span<const std::string> words);

}  // namespace levels_tool
