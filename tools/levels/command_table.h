#pragma once
// The commands of gravlin-levels, one entry each: its name, what runs it,
// the options it takes, its lines in the program's help and its own help,
// whose option lines come from the option table (command_line_reading.h).
// Dispatch, option checks, help and "did you mean" all read this table.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tools/levels/command_line_reading.h"

namespace levels_tool {

// An option a command takes, with its lines in the command's help where
// they say more than the option table's.
struct CommandOption {
  OptionId id = NO_OPTION;
  std::string_view help = {};

  std::string_view lines() const { return help.empty() ? optionEntry(id).help : help; }
};

struct Command {
  std::string_view name;
  void (*run)(const CommandLine& line);
  // Besides the options every command takes, in the help's order; the rest
  // NO_OPTION.
  CommandOption options[12];
  std::string_view summary;  // its lines under "Commands:" in the program's help
  std::string_view usage;    // its help up to the options' lines

  bool takes(OptionId id) const;
  // Its usage, then the lines of the options it takes.
  std::string help() const;
};

// Every command, in the help's order.
std::span<const Command> commands();
// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);
bool isCommand(std::string_view name);

std::string programHelp();
// "unknown command 'lst' (did you mean 'list'?)".
std::string unknownCommand(const std::string& name);
// The commands that take the option, as a message names them: "copy,
// export and show".
std::string ownersOf(OptionId id);

}  // namespace levels_tool
