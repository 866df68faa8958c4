#pragma once
// gravlin-levels' command line as given: its options in order, its operands,
// and whether help or the version was asked for; nothing checked against a
// command yet.
#include <getopt.h>

#include <array>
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
  PNG,
  FROM,
  PRUNE,
  PAGES,
  CELLS,
  INNER,
};

// Every option: its long name, whether it takes a value, and its lines in a
// command's help as they stand there; a command whose option means a little
// more gives its own lines (command_table.h).
struct OptionEntry {
  OptionId id;
  std::string_view name;
  int argument;  // no_argument, required_argument or optional_argument
  std::string_view help;
};

inline constexpr OptionEntry OPTION_TABLE[] = {
    {FILE_OPTION, "file", required_argument,
     "  -f, --file PATH         the data file (default gravlin.bin)\n"},
    {HELP, "help", no_argument,
     "  -h, --help              this text; after a command, the command's\n"},
    {VERSION, "version", no_argument,
     "  -V, --version           the version\n"},
    {OUTPUT, "output", required_argument,
     "  -o, --output OUT.png    the picture to write; '-' for standard output\n"
     "                          when that is not a terminal\n"},
    {SCALE, "scale", required_argument,
     "  -s, --scale N           pixels a cell, 1 to 64 (default 8)\n"},
    {COLUMNS, "columns", required_argument,
     "      --columns N         tiles a row, 1 to 100 (default 3)\n"
     "      --columns auto      each sheet's tiles a row chosen to make it as near\n"
     "                          square as it goes, no side over 16384 pixels\n"},
    {GRID, "grid", no_argument,
     "      --grid              thin lines between the cells (scale 4 or more)\n"},
    {BORDER, "border", no_argument,
     "      --border            a one-cell light grey frame around each tile\n"},
    {NO_LABELS, "no-labels", no_argument,
     "      --no-labels         no label bands\n"},
    {FORMAT, "format", required_argument,
     "  --format=table          a header line, then blank-separated columns as\n"
     "                          wide as their widest value, the flag as the\n"
     "                          editor shows it (&h3); the default\n"
     "  --format=tsv            no header, tab-separated, the flag in decimal\n"
     "  --format=json           an array of objects with the keys level, offset,\n"
     "                          state, flag (decimal) and cells\n"},
    {CHECK, "check", no_argument,
     "  --check                 reads and checks the texts and writes nothing;\n"
     "                          tells on standard output what the import would\n"
     "                          do to each level: 'level 3: 12 cells change,\n"
     "                          flag &h0 -> &h3', 'level 4: unchanged', 'level 9:\n"
     "                          new (the file grows to 8 KiB)'\n"},
    {ALLOW_ABSENT, "allow-absent", no_argument,
     "  --allow-absent          a level the file does not hold whole reads as\n"
     "                          empty; without it such a level is refused\n"},
    {COLOUR, "color", optional_argument,
     "  --color[=WHEN]          auto (the default): colour when standard output\n"
     "                          is a terminal, TERM is not 'dumb' and NO_COLOR is\n"
     "                          unset or empty; always (also --color alone); never\n"},
    {RULER, "ruler", no_argument,
     "  --ruler                 the editor's screen columns 1 to 32 above the\n"
     "                          rows and its rows 1 to 22 before them\n"},
    {STAT, "stat", no_argument,
     "  --stat                  one line a level that differs: the cells that\n"
     "                          differ and the flags\n"},
    {SPLIT, "split", required_argument,
     "  --split DIR             each level's text form in a file of its own in\n"
     "                          DIR (made when missing): level-00001.txt and on,\n"
     "                          level-00000.txt, level--01.txt for level -1; a\n"
     "                          file that holds the text already left as it is,\n"
     "                          any other replaced whole, through a temporary file\n"},
    {QUIET, "quiet", no_argument,
     "  -q, --quiet             no summary line on standard error\n"},
    {PNG, "png", required_argument,
     "  --png OUT.png           instead of the blocks, a picture: each level that\n"
     "                          differs drawn before and after, side by side, the\n"
     "                          cells cleared marked in the one and those set in\n"
     "                          the other; '-' for standard output\n"},
    {FROM, "from", required_argument,
     "  --from OTHER            the levels come from the data file OTHER, read\n"
     "                          under its locks before the data file is locked;\n"
     "                          OTHER naming the data file itself copies as\n"
     "                          without it\n"},
    {PRUNE, "prune", no_argument,
     "      --prune             with --split: removes DIR's files of those names\n"
     "                          for levels not exported\n"},
    {PAGES, "pages", required_argument,
     "      --pages N           N sheets of about as many levels each, named from\n"
     "                          OUT.png: -o levels.png --pages 3 writes levels-1.png,\n"
     "                          levels-2.png and levels-3.png\n"},
    {CELLS, "cells", no_argument,
     "      --cells             a level both sides changed merged cell by cell;\n"
     "                          only a flag both changed differently conflicts\n"},
    {INNER, "inner", no_argument,
     "      --inner             an inner merge of a criss-cross history, whose\n"
     "                          result is only the base of the outer merge: what\n"
     "                          both sides changed differently takes the base's\n"
     "                          version, no document is written, the status is 0\n"},
};

// The options every command takes, which the command line reads itself.
inline constexpr OptionId COMMON_OPTIONS[] = {FILE_OPTION, HELP, VERSION};

// The option's entry; every OptionId but NO_OPTION has one.
const OptionEntry& optionEntry(OptionId id);

// Every option, as getopt_long takes them, ended by a zero entry.
inline constexpr auto OPTIONS = [] {
  std::array<option, std::size(OPTION_TABLE) + 1> options{};
  for (std::size_t i = 0; i < std::size(OPTION_TABLE); ++i) {
    const OptionEntry& entry = OPTION_TABLE[i];
    options[i] = {entry.name.data(), entry.argument, nullptr, entry.id};
  }
  return options;
}();

struct GivenOption {
  OptionId id;
  std::string spelling;  // as given: "--scale" (without '=' and value) or "-s"
  std::optional<std::string> value;
};

struct CommandLine {
  std::string file = DATA_FILE_NAME;
  std::vector<std::string> operands;  // the command, then its arguments
  // The name the command runs under, handed to it by the command table
  // once the line is dispatched; every message of the command names it.
  std::string command;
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
