#include "tools/levels/levels_command_line.h"

#include <getopt.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/level_commands.h"
#include "tools/levels/levels_failure.h"
#include "tools/levels/standard_output.h"

namespace levels_tool {

namespace {

constexpr std::string_view PROGRAM = "gravlin-levels";

constexpr std::string_view PROGRAM_HELP =
    "Usage: gravlin-levels [--file PATH] COMMAND [ARGUMENT...]\n"
    "\n"
    "The levels of the game data file at the command line. The data file is\n"
    "gravlin.bin in the current folder unless --file names another.\n"
    "\n"
    "Commands:\n"
    "  list                    levels 1 to 9: offset, state, flag, set cells\n"
    "  export LEVEL            the level's text form on standard output\n"
    "  import LEVEL [FILE]     the level from its text form in FILE or standard input\n"
    "  copy FROM TO            the record of level FROM copied to level TO\n"
    "  show LEVEL              the level for people, in colour on a terminal\n"
    "  render LEVEL... -o OUT.png [--scale N]\n"
    "                          a PNG picture of the levels, N pixels a cell\n"
    "  help [COMMAND]          this text, or a command's\n"
    "\n"
    "Options:\n"
    "  -f, --file PATH         the data file (default gravlin.bin)\n"
    "  -h, --help              this text; after a command, the command's\n"
    "  -V, --version           the version\n"
    "\n"
    "LEVEL is a whole number from -76 to 99999. Exit status: 0 done, 1 a failure,\n"
    "2 a usage error. See gravlin-levels(1).\n";

struct Command {
  std::string_view name;
  std::string_view help;
};

constexpr Command COMMANDS[] = {
    {"list",
     "Usage: gravlin-levels [--file PATH] list\n"
     "\n"
     "Lists levels 1 to 9 after a header line: the level, the offset of its\n"
     "record in the file, its state (present: the whole record lies in the file;\n"
     "partial: the end of the file cuts it short; absent: it starts at or beyond\n"
     "the end), its flag as the editor shows it, and the number of set cells.\n"},
    {"export",
     "Usage: gravlin-levels [--file PATH] export LEVEL\n"
     "\n"
     "Writes the level's text form on standard output: a line 'flag &hXX', then\n"
     "22 lines of 32 characters, '.' for an empty cell and '#' for a set one.\n"
     "Bytes at or beyond the end of the file count as 0.\n"},
    {"import",
     "Usage: gravlin-levels [--file PATH] import LEVEL [FILE]\n"
     "\n"
     "Reads a level's text form from FILE, or from standard input when FILE is\n"
     "missing or '-', and writes the 89 bytes of the level's record. No other\n"
     "byte of the data file changes; a missing data file is created. Also taken:\n"
     "'\xE2\x96\x88' for a set cell, CRLF line ends, a decimal flag ('flag 3'), no flag line\n"
     "(flag 0) and one empty line at the end. A text with anything else is\n"
     "refused at its line and column, and nothing is written.\n"},
    {"copy",
     "Usage: gravlin-levels [--file PATH] copy FROM TO\n"
     "\n"
     "Copies the 89 bytes of level FROM's record to level TO. No other byte of\n"
     "the data file changes; a missing data file is created.\n"},
    {"show",
     "Usage: gravlin-levels [--file PATH] show LEVEL\n"
     "\n"
     "Shows the level: on a terminal as the editor does, green '.' and '\xE2\x96\x88' on\n"
     "black; otherwise exactly what export writes.\n"},
    {"render",
     "Usage: gravlin-levels [--file PATH] render LEVEL... -o OUT.png [--scale N]\n"
     "\n"
     "Writes a PNG picture of the levels: each cell N by N pixels (N from 1 to\n"
     "64, default 8), set cells green, empty cells black. Several levels make a\n"
     "sheet in rows of up to three, in the order given, N grey pixels apart.\n"
     "\n"
     "  -o, --output OUT.png    the picture to write (replaced if it exists)\n"
     "  -s, --scale N           pixels a cell\n"},
    {"help",
     "Usage: gravlin-levels help [COMMAND]\n"
     "\n"
     "Shows the program's help, or the command's.\n"},
};

const Command* findCommand(std::string_view name) {
  for (const Command& command : COMMANDS) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Everything on the command line, read but not yet checked against the
// command.
struct CommandLine {
  std::string file = DATA_FILE_NAME;
  std::vector<std::string> operands;  // the command, then its arguments
  std::optional<std::string> output;
  std::optional<std::string> scale;
  std::string renderOnly;  // the first render option given, as spelled
  enum class Ask { Nothing, Help, Version } ask = Ask::Nothing;
};

constexpr option OPTIONS[] = {
    {"file", required_argument, nullptr, 'f'}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},    {"output", required_argument, nullptr, 'o'},
    {"scale", required_argument, nullptr, 's'}, {nullptr, 0, nullptr, 0},
};
// '+': stop at each operand, so that operands and options keep their order;
// ':': a missing value is told apart from an unknown option.
constexpr const char* SHORT_OPTIONS = "+:f:hVo:s:";

// A level may be negative; it is an operand, not an option.
bool negativeNumber(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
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
      case 'f':
        line.file = optarg;
        break;
      case 'h':
        line.ask = CommandLine::Ask::Help;
        return line;
      case 'V':
        line.ask = CommandLine::Ask::Version;
        return line;
      case 'o':
      case 's':
        (option == 'o' ? line.output : line.scale) = optarg;
        if (line.renderOnly.empty()) line.renderOnly = spelling(element, option);
        break;
      case ':':
        throw optionError(line, "option '" + spelling(element, optopt) + "' needs a value");
      default:
        if (element.starts_with("--") && optopt != 0) {
          throw optionError(line, "option '" + spelling(element, optopt) + "' takes no value");
        }
        throw optionError(line, "unknown option '" + spelling(element, optopt) + "'");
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

int scaleOperand(const std::optional<std::string>& text) {
  if (!text) return DEFAULT_SCALE;
  int scale = 0;
  bool digits = !text->empty() && text->size() <= 2;
  for (char c : *text) {
    digits = digits && c >= '0' && c <= '9';
    scale = scale * 10 + (c - '0');
  }
  if (!digits || scale < LOWEST_SCALE || scale > HIGHEST_SCALE) {
    throw UsageError("render: the scale must be a whole number from 1 to 64, not '" + *text + "'", "render");
  }
  return scale;
}

// The operands after the command: at least `least`, at most `most`.
void expectOperands(const CommandLine& line, std::size_t least, std::size_t most, std::string_view missing) {
  const std::string& command = line.operands[0];
  const std::size_t given = line.operands.size() - 1;
  if (given < least) throw UsageError(command + ": " + std::string(missing), command);
  if (given > most) throw UsageError(command + ": unexpected argument '" + line.operands[most + 1] + "'", command);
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
  if (command == nullptr) throw UsageError("unknown command '" + name + "'", "");
  if (line.ask == CommandLine::Ask::Help) {
    writeStandardOutput(command->help);
    return EXIT_DONE;
  }
  if (name != "render" && !line.renderOnly.empty()) {
    throw UsageError(name + ": option '" + line.renderOnly + "' belongs to render", name);
  }

  const auto level = [&line](std::size_t i) { return levelOperand(line.operands[0], line.operands[i]); };
  if (name == "help") {
    expectOperands(line, 0, 1, "");
    if (line.operands.size() == 1) {
      writeStandardOutput(PROGRAM_HELP);
      return EXIT_DONE;
    }
    const Command* asked = findCommand(line.operands[1]);
    if (asked == nullptr) throw UsageError("help: unknown command '" + line.operands[1] + "'", "");
    writeStandardOutput(asked->help);
  } else if (name == "list") {
    expectOperands(line, 0, 0, "");
    listLevels(line.file);
  } else if (name == "export" || name == "show") {
    expectOperands(line, 1, 1, "no level given");
    (name == "export" ? exportLevel : showLevel)(line.file, level(1));
  } else if (name == "import") {
    expectOperands(line, 1, 2, "no level given");
    const int to = level(1);
    importLevel(line.file, to, line.operands.size() > 2 ? line.operands[2] : "-");
  } else if (name == "copy") {
    expectOperands(line, 2, 2, "two levels needed, FROM and TO");
    const int from = level(1);
    copyLevel(line.file, from, level(2));
  } else {  // render
    expectOperands(line, 1, line.operands.size(), "no level given");
    std::vector<int> levels;
    for (std::size_t i = 1; i < line.operands.size(); ++i) levels.push_back(level(i));
    const int scale = scaleOperand(line.scale);
    if (!line.output) throw UsageError("render: no picture named (-o OUT.png)", "render");
    renderLevels(line.file, levels, *line.output, scale);
  }
  return EXIT_DONE;
}

void report(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", std::string(PROGRAM).c_str(), message.c_str());
}

}  // namespace

int runLevelsTool(int argc, char** argv, std::string_view version) {
  try {
    return run(readCommandLine(argc, argv), version);
  } catch (const UsageError& usage) {
    const std::string help = std::string(PROGRAM) + (usage.command.empty() ? "" : " " + usage.command) + " --help";
    report(std::string(usage.what()) + "; try '" + help + "'");
    return EXIT_USAGE;
  } catch (const Failure& failure) {
    report(failure.what());
    return EXIT_FAILED;
  } catch (const EndedBySignal& ended) {
    return 128 + ended.signal;
  } catch (const std::exception& unexpected) {
    report(unexpected.what());
    return EXIT_FAILED;
  }
}

}  // namespace levels_tool
