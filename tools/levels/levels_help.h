#pragma once
// The help texts of gravlin-levels: the program's and each command's.
#include <span>
#include <string_view>

namespace levels_tool {

extern const std::string_view PROGRAM_HELP;

struct Command {
  std::string_view name;
  std::string_view help;
};

// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);
// Every command's name, in the help's order.
std::span<const std::string_view> commandNames();

}  // namespace levels_tool
