#pragma once
// gravlin-levels' command line as given: its options in order, its operands,
// and whether help or the version was asked for; nothing checked against a
// command yet.
#include <getopt.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"

namespace levels_tool {

// Options without a short name are numbered past every character; 0 is no
// option.
enum OptionId : int {
  NO_OPTION = 0,
  FILE_OPTION = 'f',
  HELP = 'h',
  VERSION = 'V',
  OUTPUT = 'o',
  SCALE = 's',
  QUIET = 'q',
  COLUMNS = 256,
  GRID,
  BORDER,
  NO_LABELS,
  FORMAT,
  CHECK,
  ALLOW_ABSENT,
  COLOUR,
  RULER,
  STAT,
  SPLIT,
  CELLS,
  PNG,
  FROM,
  PRUNE,
  PAGES,
};

// Every option, as getopt_long takes them, ended by a zero entry.
inline constexpr option OPTIONS[] = {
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
    {"ruler", no_argument, nullptr, RULER},
    {"stat", no_argument, nullptr, STAT},
    {"split", required_argument, nullptr, SPLIT},
    {"quiet", no_argument, nullptr, QUIET},
    {"cells", no_argument, nullptr, CELLS},
    {"png", required_argument, nullptr, PNG},
    {"from", required_argument, nullptr, FROM},
    {"prune", no_argument, nullptr, PRUNE},
    {"pages", required_argument, nullptr, PAGES},
    {nullptr, 0, nullptr, 0},
};

// The option's long name, "scale" for SCALE.
std::string_view optionName(OptionId id);

struct GivenOption {
  OptionId id;
  std::string spelling;  // as given: "--scale" (without '=' and value) or "-s"
  std::optional<std::string> value;
};

struct CommandLine {
  std::string file = DATA_FILE_NAME;
  std::vector<std::string> operands;  // the command, then its arguments
  std::vector<GivenOption> options;   // in order, but --file, --help and --version
  enum class Ask { Nothing, Help, Version } ask = Ask::Nothing;

  // The last value given for the option, or nothing.
  const GivenOption* last(OptionId id) const;
  bool has(OptionId id) const { return last(id) != nullptr; }
};

// Throws UsageError for an unknown option or a missing or unwanted value;
// `isCommand` tells whether the first operand names a command, for the
// message.
CommandLine readCommandLine(int argc, char** argv, bool (*isCommand)(std::string_view));

// The command the line names, found without taking any memory (for the
// status of a failure before the line could be read); empty for none.
std::string_view commandWord(int argc, char** argv);

}  // namespace levels_tool
