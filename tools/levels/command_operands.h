#pragma once
// A command's operands and option values read as what they stand for:
// levels, ranges, numbers and words. A value out of its bounds is a
// UsageError told of the command.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/form/level_set.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

// A usage error of the running command: "copy: WHAT", its hint pointing
// to the command's help.
UsageError usageError(const CommandLine& line, const std::string& what);

// The operands after the command: at least `least`, at most `most`.
void expectOperands(const CommandLine& line, std::size_t least, std::size_t most, std::string_view missing);

int levelOperand(const CommandLine& line, const std::string& text);

// The operand at `at` as a range of levels: A..B, or a level alone.
LevelRange rangeOperand(const CommandLine& line, std::size_t at);

// The levels of the operands from `first` on: each once, in the order first
// given.
LevelSet levelsOperands(const CommandLine& line, std::size_t first);

// A whole number from `lowest` to `highest` as an option's value.
int numberOption(const CommandLine& line, OptionId id, int fallback, int lowest, int highest, std::string_view what);

// A picture's name as an option's value: one that ends in .png (in any
// case), or '-' for standard output; nothing when the option is not given.
std::optional<std::string> pictureOption(const CommandLine& line, OptionId id);

// One of the words an option takes.
template <typename Value>
Value wordOption(const CommandLine& line, OptionId id, Value fallback, const std::map<std::string, Value>& words,
                 std::string_view choices) {
  const GivenOption* given = line.last(id);
  if (given == nullptr) return fallback;
  const std::string text = given->value.value_or("");
  const auto found = words.find(text);
  if (found == words.end()) {
    throw usageError(line, "option '" + given->spelling + "' takes " + std::string(choices) + ", not '" + text + "'");
  }
  return found->second;
}

}  // namespace levels_tool
