/*
 * Joins words with commas and puts "and" before the last; no words give an empty string.
 */
#include "tools/levels/form/word_series.h"

namespace levels_tool {

std::string wordSeries(std::span<const std::string> words) {
  std::string series;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) series += i + 1 == words.size() ? " and " : ", ";
    series += words[i];
  }
  return series;
}

}  // namespace levels_tool
