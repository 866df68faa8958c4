#include "tools/levels/completion_answers.h"

#include <sys/stat.h>

#include "tools/levels/command_table.h"
#include "tools/levels/form/record_state.h"

namespace levels_tool {

namespace {

// Where the help's lines start describing what they name.
constexpr std::size_t TEXT_COLUMN = 26;
constexpr std::string_view CONTINUED = "                          ";
static_assert(CONTINUED.size() == TEXT_COLUMN);

// What the first entry of help lines says, on one line, up to its first
// ';': the text in the description column of its first line that has one,
// and of the lines that carry it on.
std::string whatItSays(std::string_view help) {
  std::string text;
  bool started = false;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    const std::string_view line = help.substr(0, end);
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    const bool carried = line.starts_with(CONTINUED);
    if (started && !carried) break;
    if (line.size() <= TEXT_COLUMN || line[TEXT_COLUMN - 1] != ' ') continue;
    if (started) text += ' ';
    text += line.substr(TEXT_COLUMN);
    started = true;
  }
  return text.substr(0, text.find(';'));
}

void addOption(std::string& answer, OptionId id, std::string_view lines) {
  const OptionEntry& entry = optionEntry(id);
  const std::string name = "--" + std::string(entry.name);
  // "--format=table" in the help: the value is written after '='.
  const bool joined = entry.argument == optional_argument || lines.find(name + "=") != std::string_view::npos;
  answer += name + (joined ? "=" : "") + "\t";
  answer += entry.argument == no_argument ? "none" : entry.argument == optional_argument ? "optional" : "value";
  answer += "\t" + whatItSays(lines);
  if (id < 128) answer += std::string("\t-") + static_cast<char>(id);
  answer += "\n";
}

std::string commandsAnswer() {
  std::string answer;
  for (const Command& command : commands()) answer += std::string(command.name) + "\t" + whatItSays(command.summary) + "\n";
  return answer;
}

// Before a command, the options every command takes; after one, those of
// them that go with a command (not --version), then the command's own.
std::string optionsAnswer(std::span<const std::string_view> command) {
  std::string answer;
  if (command.empty()) {
    for (const OptionId common : COMMON_OPTIONS) addOption(answer, common, optionEntry(common).help);
    return answer;
  }
  const Command* found = command.size() == 1 ? findCommand(command[0]) : nullptr;
  if (found == nullptr) return answer;
  for (const OptionId common : COMMON_OPTIONS) {
    if (common != VERSION) addOption(answer, common, optionEntry(common).help);
  }
  for (const CommandOption& each : found->options) {
    if (each.id != NO_OPTION) addOption(answer, each.id, each.lines());
  }
  return answer;
}

std::string levelsAnswer(std::span<const std::string_view> path) {
  if (path.size() > 1) return "";
  std::string answer;
  for (int level = 1; level <= 9; ++level) answer += std::to_string(level) + "\n";
  const std::string file(path.empty() ? std::string_view(DATA_FILE_NAME) : path[0]);
  struct stat status{};
  if (::stat(file.c_str(), &status) == 0) {
    const int last = lastLevelInFile(status.st_size);
    if (last > 9) answer += "1.." + std::to_string(last) + "\n";
  }
  return answer;
}

}  // namespace

std::string completionAnswer(std::span<const std::string_view> question) {
  if (question.empty()) return "";
  const std::string_view asked = question[0];
  const auto rest = question.subspan(1);
  if (asked == "commands" && rest.empty()) return commandsAnswer();
  if (asked == "options") return optionsAnswer(rest);
  if (asked == "levels") return levelsAnswer(rest);
  return "";
}

}  // namespace levels_tool
