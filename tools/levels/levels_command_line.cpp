#include "tools/levels/levels_command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/control_escapes.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/form/nearest_word.h"
#include "tools/levels/level_commands.h"
#include "tools/levels/levels_failure.h"
#include "tools/levels/levels_help.h"
#include "tools/levels/standard_output.h"

namespace levels_tool {

namespace {

constexpr std::string_view PROGRAM = "gravlin-levels";

// Options without a short name are numbered past every character.
enum OptionId : int {
  FILE_OPTION = 'f',
  HELP = 'h',
  VERSION = 'V',
  OUTPUT = 'o',
  SCALE = 's',
  COLUMNS = 256,
  GRID,
  BORDER,
  NO_LABELS,
  FORMAT,
  CHECK,
  ALLOW_ABSENT,
  COLOUR,
};

constexpr option OPTIONS[] = {
    {"file", required_argument, nullptr, FILE_OPTION},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {"output", required_argument, nullptr, OUTPUT},
    {"scale", required_argument, nullptr, SCALE},
    {"columns", required_argument, nullptr, COLUMNS},
    {"grid", no_argument, nullptr, GRID},
    {"border", no_argument, nullptr, BORDER},
    {"no-labels", no_argument, nullptr, NO_LABELS},
    {"format", required_argument, nullptr, FORMAT},
    {"check", no_argument, nullptr, CHECK},
    {"allow-absent", no_argument, nullptr, ALLOW_ABSENT},
    {"color", optional_argument, nullptr, COLOUR},
    {nullptr, 0, nullptr, 0},
};
// '+': stop at each operand, so that operands and options keep their order;
// ':': a missing value is told apart from an unknown option.
constexpr const char* SHORT_OPTIONS = "+:f:hVo:s:";

// The commands an option belongs to, as a message names them; options not
// here belong to every command.
const std::map<int, std::pair<std::vector<std::string_view>, std::string_view>> OWNERS = {
    {OUTPUT, {{"render"}, "render"}},
    {SCALE, {{"render"}, "render"}},
    {COLUMNS, {{"render"}, "render"}},
    {GRID, {{"render"}, "render"}},
    {BORDER, {{"render"}, "render"}},
    {NO_LABELS, {{"render"}, "render"}},
    {FORMAT, {{"list"}, "list"}},
    {CHECK, {{"import"}, "import"}},
    {ALLOW_ABSENT, {{"copy", "export", "show"}, "copy, export and show"}},
    {COLOUR, {{"show"}, "show"}},
};

struct GivenOption {
  int id;
  std::string spelling;
  std::optional<std::string> value;
};

// Everything on the command line, read but not yet checked against the
// command.
struct CommandLine {
  std::string file = DATA_FILE_NAME;
  std::vector<std::string> operands;  // the command, then its arguments
  std::vector<GivenOption> options;   // in order, but --file, --help and --version
  enum class Ask { Nothing, Help, Version } ask = Ask::Nothing;

  // The last value given for the option, or nothing.
  const GivenOption* last(int id) const {
    const auto found = std::find_if(options.rbegin(), options.rend(), [id](const GivenOption& o) { return o.id == id; });
    return found == options.rend() ? nullptr : &*found;
  }
  bool has(int id) const { return last(id) != nullptr; }
};

// A level may be negative, and so may a range; either is an operand.
bool negativeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// "unknown command 'lst' (did you mean 'list'?)".
std::string unknownCommand(const std::string& name) {
  std::string message = "unknown command '" + name + "'";
  if (const auto near = nearestWord(name, commandNames())) message += " (did you mean '" + std::string(*near) + "'?)";
  return message;
}

// A usage error in the options, told of the command when one was given.
UsageError optionError(const CommandLine& line, const std::string& message) {
  if (line.operands.empty() || findCommand(line.operands[0]) == nullptr) return UsageError(message, "");
  return UsageError(line.operands[0] + ": " + message, line.operands[0]);
}

// The option as the user spelled it: "--scale" (without a value given by
// '='), or "-s".
std::string spelling(std::string_view element, int shortName) {
  if (element.starts_with("--")) return std::string(element.substr(0, element.find('=')));
  return std::string("-") + static_cast<char>(shortName);
}

CommandLine readCommandLine(int argc, char** argv) {
  CommandLine line;
  opterr = 0;  // the messages are this program's own
  optind = 0;  // a fresh scan
  for (;;) {
    const int at = optind == 0 ? 1 : optind;
    if (at >= argc) break;
    const std::string_view element = argv[at];
    if (element == "--") {
      for (int i = at + 1; i < argc; ++i) line.operands.emplace_back(argv[i]);
      break;
    }
    if (negativeNumber(element)) {
      line.operands.emplace_back(element);
      optind = at + 1;
      continue;
    }
    const int option = getopt_long(argc, argv, SHORT_OPTIONS, OPTIONS, nullptr);
    switch (option) {
      case -1:  // an operand
        if (optind >= argc) return line;
        line.operands.emplace_back(argv[optind]);
        ++optind;
        break;
      case FILE_OPTION:
        line.file = optarg;
        break;
      case HELP:
        line.ask = CommandLine::Ask::Help;
        return line;
      case VERSION:
        line.ask = CommandLine::Ask::Version;
        return line;
      case ':':
        throw optionError(line, "option '" + spelling(element, optopt) + "' needs a value");
      case '?':
        if (element.starts_with("--") && optopt != 0) {
          throw optionError(line, "option '" + spelling(element, optopt) + "' takes no value");
        }
        throw optionError(line, "unknown option '" + spelling(element, optopt) + "'");
      default:
        line.options.push_back({option, spelling(element, option),
                                optarg != nullptr ? std::optional<std::string>(optarg) : std::nullopt});
    }
  }
  return line;
}

int levelOperand(const std::string& command, const std::string& text) {
  const std::optional<int> level = parseLevelNumber(text);
  if (!level) {
    throw UsageError(command + ": '" + text + "' is not a level (a whole number from " + std::to_string(LOWEST_LEVEL) +
                         " to " + std::to_string(HIGHEST_LEVEL) + ")",
                     command);
  }
  return *level;
}

// The levels of the operands from `first` on, ranges spelt out.
std::vector<int> levelsOperands(const CommandLine& line, std::size_t first) {
  const std::string& command = line.operands[0];
  std::vector<int> levels;
  for (std::size_t i = first; i < line.operands.size(); ++i) {
    const std::string& text = line.operands[i];
    const std::optional<LevelRange> range = parseLevelRange(text);
    if (!range) {
      if (text.find("..") == std::string::npos) levelOperand(command, text);
      throw UsageError(command + ": '" + text + "' is not a range of levels (A..B, from " +
                           std::to_string(LOWEST_LEVEL) + " to " + std::to_string(HIGHEST_LEVEL) + ", A not above B)",
                       command);
    }
    for (int level = range->first; level <= range->last; ++level) levels.push_back(level);
  }
  return levels;
}

// A whole number from `lowest` to `highest` as an option's value.
int numberOption(const CommandLine& line, int id, int fallback, int lowest, int highest, std::string_view what) {
  const GivenOption* given = line.last(id);
  if (given == nullptr) return fallback;
  const std::string& text = *given->value;
  int value = 0;
  bool digits = !text.empty() && text.size() <= 3;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    value = value * 10 + (c - '0');
  }
  if (!digits || value < lowest || value > highest) {
    throw UsageError(line.operands[0] + ": " + std::string(what) + " must be a whole number from " +
                         std::to_string(lowest) + " to " + std::to_string(highest) + ", not '" + text + "'",
                     line.operands[0]);
  }
  return value;
}

// One of the words an option takes.
template <typename Value>
Value wordOption(const CommandLine& line, int id, Value fallback, const std::map<std::string, Value>& words,
                 std::string_view choices) {
  const GivenOption* given = line.last(id);
  if (given == nullptr) return fallback;
  const std::string text = given->value.value_or("");
  const auto found = words.find(text);
  if (found == words.end()) {
    throw UsageError(line.operands[0] + ": option '" + given->spelling + "' takes " + std::string(choices) + ", not '" +
                         text + "'",
                     line.operands[0]);
  }
  return found->second;
}

// The operands after the command: at least `least`, at most `most`.
void expectOperands(const CommandLine& line, std::size_t least, std::size_t most, std::string_view missing) {
  const std::string& command = line.operands[0];
  const std::size_t given = line.operands.size() - 1;
  if (given < least) throw UsageError(command + ": " + std::string(missing), command);
  if (given > most) throw UsageError(command + ": unexpected argument '" + line.operands[most + 1] + "'", command);
}

void refuseForeignOptions(const CommandLine& line) {
  const std::string& command = line.operands[0];
  for (const GivenOption& given : line.options) {
    const auto owners = OWNERS.find(given.id);
    if (owners == OWNERS.end()) continue;
    const auto& [names, text] = owners->second;
    if (std::find(names.begin(), names.end(), command) == names.end()) {
      throw UsageError(command + ": option '" + given.spelling + "' belongs to " + std::string(text), command);
    }
  }
}

bool endsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".png";
}

SheetOptions sheetOptions(const CommandLine& line) {
  SheetOptions options;
  options.scale = numberOption(line, SCALE, DEFAULT_SCALE, LOWEST_SCALE, HIGHEST_SCALE, "the scale");
  options.columns = numberOption(line, COLUMNS, DEFAULT_COLUMNS, LOWEST_COLUMNS, HIGHEST_COLUMNS, "the columns");
  options.grid = line.has(GRID);
  options.border = line.has(BORDER);
  options.labels = !line.has(NO_LABELS);
  if (options.grid && options.scale < LOWEST_GRID_SCALE) {
    throw UsageError("render: --grid needs a scale of " + std::to_string(LOWEST_GRID_SCALE) + " or more, not " +
                         std::to_string(options.scale),
                     "render");
  }
  return options;
}

void render(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const std::vector<int> levels = levelsOperands(line, 1);
  const SheetOptions options = sheetOptions(line);
  const GivenOption* output = line.last(OUTPUT);
  if (output == nullptr) throw UsageError("render: no picture named (-o OUT.png)", "render");
  const std::string& out = *output->value;
  if (out != "-" && !endsWithPng(out)) {
    throw UsageError("render: '" + out + "' does not end in .png; the picture is a PNG", "render");
  }
  // Refused before any file is opened.
  const SheetSize size = sheetSize(levels.size(), options);
  if (size.width > LARGEST_SHEET_SIDE || size.height > LARGEST_SHEET_SIDE) {
    throw UsageError("render: the sheet would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                         " pixels; the largest written is " + std::to_string(LARGEST_SHEET_SIDE) + " either way",
                     "render");
  }
  renderLevels(line.file, levels, out, options);
}

void import(const CommandLine& line) {
  expectOperands(line, 1, 2, "no level or document given");
  const bool check = line.has(CHECK);
  // A lone operand that is a number, or looks like one, is a level.
  const std::string& first = line.operands[1];
  const bool numeric = first != "-" && first.find_first_not_of("+-.0123456789") == std::string::npos;
  if (line.operands.size() == 2 && !numeric) {
    importDocument(line.file, line.operands[1], check);
    return;
  }
  const int level = levelOperand("import", first);
  importLevel(line.file, level, line.operands.size() > 2 ? line.operands[2] : "-", check);
}

int run(const CommandLine& line, std::string_view version) {
  if (line.ask == CommandLine::Ask::Version) {
    writeStandardOutput(std::string(PROGRAM) + " " + std::string(version) + "\n");
    return EXIT_DONE;
  }
  if (line.operands.empty()) {
    if (line.ask == CommandLine::Ask::Help) {
      writeStandardOutput(PROGRAM_HELP);
      return EXIT_DONE;
    }
    throw UsageError("no command given", "");
  }
  const std::string& name = line.operands[0];
  const Command* command = findCommand(name);
  if (command == nullptr) throw UsageError(unknownCommand(name), "");
  if (line.ask == CommandLine::Ask::Help) {
    writeStandardOutput(command->help);
    return EXIT_DONE;
  }
  refuseForeignOptions(line);

  const bool allowAbsent = line.has(ALLOW_ABSENT);
  if (name == "help") {
    expectOperands(line, 0, 1, "");
    if (line.operands.size() == 1) {
      writeStandardOutput(PROGRAM_HELP);
      return EXIT_DONE;
    }
    const Command* asked = findCommand(line.operands[1]);
    if (asked == nullptr) throw UsageError("help: " + unknownCommand(line.operands[1]), "");
    writeStandardOutput(asked->help);
  } else if (name == "list") {
    const ListFormat format = wordOption(line, FORMAT, ListFormat::Table,
                                         {{"table", ListFormat::Table}, {"tsv", ListFormat::Tsv}, {"json", ListFormat::Json}},
                                         "table, tsv or json");
    listLevels(line.file, line.operands.size() > 1 ? std::optional(levelsOperands(line, 1)) : std::nullopt, format);
  } else if (name == "export") {
    expectOperands(line, 1, line.operands.size(), "no level given");
    // One level as it is; several, or a range, as a document.
    const bool document = line.operands.size() > 2 || line.operands[1].find("..") != std::string::npos;
    exportLevels(line.file, levelsOperands(line, 1), document, allowAbsent);
  } else if (name == "show") {
    expectOperands(line, 1, 1, "no level given");
    const ColourWhen colour = wordOption(
        line, COLOUR, ColourWhen::Auto,
        {{"", ColourWhen::Always}, {"auto", ColourWhen::Auto}, {"always", ColourWhen::Always}, {"never", ColourWhen::Never}},
        "auto, always or never");
    showLevel(line.file, levelOperand(name, line.operands[1]), colour, allowAbsent);
  } else if (name == "import") {
    import(line);
  } else if (name == "copy") {
    expectOperands(line, 2, 2, "two levels needed, FROM and TO");
    const int from = levelOperand(name, line.operands[1]);
    copyLevel(line.file, from, levelOperand(name, line.operands[2]), allowAbsent);
  } else if (name == "clear") {
    expectOperands(line, 1, line.operands.size(), "no level given");
    clearLevels(line.file, levelsOperands(line, 1));
  } else {
    render(line);
  }
  return EXIT_DONE;
}

// One line on standard error; names and arguments in it are escaped.
void report(const std::string& line) { std::fprintf(stderr, "%s\n", escapeControls(line).c_str()); }

void reportOfProgram(const std::string& message) { report(std::string(PROGRAM) + ": " + message); }

}  // namespace

int runLevelsTool(int argc, char** argv, std::string_view version) {
  try {
    return run(readCommandLine(argc, argv), version);
  } catch (const UsageError& usage) {
    const std::string help = std::string(PROGRAM) + (usage.command.empty() ? "" : " " + usage.command) + " --help";
    reportOfProgram(std::string(usage.what()) + "; try '" + help + "'");
    return EXIT_USAGE;
  } catch (const TextRefused& refused) {
    for (const std::string& fault : refused.faults) report(fault);
    return EXIT_FAILED;
  } catch (const Failure& failure) {
    reportOfProgram(failure.what());
    return EXIT_FAILED;
  } catch (const EndedBySignal& ended) {
    return 128 + ended.signal;
  } catch (const std::exception& unexpected) {
    reportOfProgram(unexpected.what());
    return EXIT_FAILED;
  }
}

}  // namespace levels_tool
