/*
 * Turns the operands and option values of a parsed command line into levels, ranges, numbers and
 * picture names, and throws a UsageError at the first that does not fit. Operand 0 is the command
 * word, so a command's own arguments count from 1. Messages open with line.command, which has to
 * be set before these functions run.
 */
#include "tools/levels/command_operands.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"

namespace levels_tool {

UsageError usageError(const CommandLine& line, const std::string& what) {
  return UsageError(line.command + ": " + what, line.command);
}

void expectOperands(const CommandLine& line, std::size_t least, std::size_t most, std::string_view missing) {
  // Needs the command word in the line: with no operands at all the unsigned subtraction would
  // wrap to a huge count.
  const std::size_t given = line.operands.size() - 1;
  if (given < least) throw usageError(line, std::string(missing));
  if (given > most) throw usageError(line, "unexpected argument '" + line.operands[most + 1] + "'");
}

int levelOperand(const CommandLine& line, const std::string& text) {
  const std::optional<int> level = parseLevelNumber(text);
  if (!level) {
    throw usageError(line, "'" + text + "' is not a level (a whole number from " + std::to_string(LOWEST_LEVEL) +
                               " to " + std::to_string(HIGHEST_LEVEL) + ")");
  }
  return *level;
}

LevelRange rangeOperand(const CommandLine& line, std::size_t at) {
  const std::string& text = line.operands[at];
  const std::optional<LevelRange> range = parseLevelRange(text);
  if (!range) {
    // Called for its exception: text without '..' that is no level, such as 'x', gets the message
    // about a level instead of the one about ranges.
    if (text.find("..") == std::string::npos) levelOperand(line, text);
    throw usageError(line, "'" + text + "' is not a range of levels (A..B, from " + std::to_string(LOWEST_LEVEL) +
                               " to " + std::to_string(HIGHEST_LEVEL) + ", A not above B)");
  }
  return *range;
}

LevelSet levelsOperands(const CommandLine& line, std::size_t first) {
  LevelSet levels;
  for (std::size_t i = first; i < line.operands.size(); ++i) levels.add(rangeOperand(line, i));
  return levels;
}

// The last use of the option wins; the fallback is returned without being held to the bounds.
int numberOption(const CommandLine& line, OptionId id, int fallback, int lowest, int highest, std::string_view what) {
  const GivenOption* given = line.last(id);
  if (given == nullptr) return fallback;
  // The option has to be one declared with required_argument, so that a value is there whenever it
  // was given.
  const std::string& text = *given->value;
  // An optional '+', as a level may have.
  const std::string_view number = std::string_view(text).substr(text.starts_with('+') ? 1 : 0);
  int value = 0;
  bool digits = !number.empty() && number.size() <= 6;  // no int overflows
  for (char c : number) {
    digits = digits && c >= '0' && c <= '9';
    value = value * 10 + (c - '0');
  }
  if (!digits || value < lowest || value > highest) {
    throw usageError(line, std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
                               std::to_string(highest) + ", not '" + text + "'");
  }
  return value;
}

std::optional<std::string> pictureOption(const CommandLine& line, OptionId id) {
  const GivenOption* given = line.last(id);
  if (given == nullptr) return std::nullopt;
  const std::string& out = *given->value;
  // Under four characters the start position would wrap and substr would throw, so the ending is
  // left empty. 'a.PNG' gives '.png' here, yet the name is returned as typed.
  std::string end = out.size() < 4 ? "" : out.substr(out.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (out != "-" && end != ".png") throw usageError(line, "'" + out + "' does not end in .png; the picture is a PNG");
  return out;
}

}  // namespace levels_tool
