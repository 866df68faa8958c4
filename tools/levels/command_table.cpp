/*
 * Ties each command word to the function that runs it, its options and its help texts in one
 * constant table, and answers lookups and builds messages from it. A caller gets an entry from
 * findCommand, then calls its run, asks takes about an option or prints its help. The program's
 * help joins fixed text, the summaries in table order and the common options' lines; a command's
 * help joins its usage and its own options' lines. The table lives as long as the program, so
 * pointers and views into it stay valid.
 */
#include "tools/levels/command_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tools/levels/clear_command.h"
#include "tools/levels/command_operands.h"
#include "tools/levels/copy_command.h"
#include "tools/levels/diff_command.h"
#include "tools/levels/export_command.h"
#include "tools/levels/import_command.h"
#include "tools/levels/list_command.h"
#include "tools/levels/recover_command.h"
#include "tools/levels/render_command.h"
#include "tools/levels/reorder_commands.h"
#include "tools/levels/show_command.h"
#include "tools/levels/textconv_command.h"
#include "tools/levels/form/nearest_word.h"
#include "tools/levels/merge_command.h"
#include "tools/levels/form/word_series.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

// Declared ahead because the entry for help stores this function's address and the definition
// comes after the table. It is local to this file, unlike the other functions the table names,
// which come from the included headers.
void runHelp(const CommandLine& line);

// programHelp appends the summaries straight after this text, so it has to end with a line feed,
// and each summary has to bring its own indent and closing line feed. The default data file's name
// is spelled out here as plain text, so a change of that default has to be made in this text as
// well.
constexpr std::string_view PROGRAM_HELP_HEAD =
    "Usage: gravlin-levels [--file PATH] COMMAND [ARGUMENT...]\n"
    "\n"
    "The levels of the game data file at the command line. The data file is\n"
    "gravlin.bin in the current folder unless --file names another.\n"
    "\n"
    "Commands:\n";

// After the options every command takes.
constexpr std::string_view PROGRAM_HELP_TAIL =
    "\n"
    "A command that writes the data file ends with one line on standard error:\n"
    "what it wrote, how many levels changed or are new, and how the file grew;\n"
    "-q leaves it out.\n"
    "\n"
    "LEVEL is a whole number from -76 to 99999. LEVELS are levels and ranges\n"
    "A..B, both ends included (1..99, -76..0); a negative level is an argument,\n"
    "not an option. Exit status: 0 done, 1 a failure or a refused text, 2 a\n"
    "usage error. See gravlin-levels(1).\n";

// In the order of the program's help.
constexpr Command COMMANDS[] = {
    {"list", runList, {{FORMAT}},
     "  list [LEVELS...]        levels 1 to 9 and the rest of the file, or those\n"
     "                          given: offset, state, flag, set cells\n",
     "Usage: gravlin-levels [--file PATH] list [LEVELS...] [--format=FORMAT]\n"
     "\n"
     "Lists the levels given, or levels 1 to 9 and every further level whose\n"
     "record lies at least in part in the file: the level, the offset of its\n"
     "record, its state (present: the whole record lies in the file; partial:\n"
     "the end of the file cuts it short; absent: it starts at or past the end),\n"
     "its flag and its number of set cells. The file is read once.\n"},
    {"export", runExport, {{ALLOW_ABSENT,
       "  --allow-absent          a level the file does not hold whole reads as\n"
       "                          empty (bytes past the end as 0); without it such\n"
       "                          a level is refused and nothing is written\n"}, {SPLIT}, {PRUNE}, {QUIET,
       "  -q, --quiet             no progress line on a terminal\n"}},
     "  export LEVELS...        the levels' text form on standard output, or with\n"
     "                          --split DIR a file a level in DIR\n",
     "Usage: gravlin-levels [--file PATH] export LEVELS... [--allow-absent]\n"
     "                                           [--split DIR [--prune]] [--quiet]\n"
     "\n"
     "Writes one level's text form on standard output: a line 'flag &hXX', then\n"
     "22 lines of 32 characters, '.' for an empty cell and '#' for a set one.\n"
     "Several levels, or a range, make one document: each level a block that\n"
     "starts with a line 'level N', blocks apart by one empty line. A level\n"
     "given more than once is written once, where it is first given.\n"},
    {"import", runImport, {{CHECK}, {QUIET}},
     "  import LEVEL [FILE]     one level from its text form in FILE or standard input\n"
     "  import FILE...          documents, texts of single levels and folders of\n"
     "                          them, all or none\n",
     "Usage: gravlin-levels [--file PATH] import LEVEL [FILE] [--check] [--quiet]\n"
     "       gravlin-levels [--file PATH] import FILE... [--check] [--quiet]\n"
     "\n"
     "With a LEVEL, reads one level's text form from FILE, or from standard\n"
     "input when FILE is missing or '-', and writes the 89 bytes of its record.\n"
     "Without one, reads each FILE: a document of levels (as export writes it;\n"
     "'-' for standard input), the text of one level, which takes its level\n"
     "from its name (level-00007.txt, level-7.txt or 7.txt), or a folder, whose\n"
     "files ending in .txt are read (but those starting with '.'). Every file is\n"
     "read and checked before the first byte is written, and every level is\n"
     "written, or none when any text is refused, a level comes from two files,\n"
     "or a write fails. No other byte of the data file changes; a missing data\n"
     "file is created. A file named twice is read once; standard input only as\n"
     "'-'; a data file (a zero byte in its first 64 KiB) is refused.\n"
     "\n"
     "Also taken: '\xE2\x96\x88' for a set cell, CRLF line ends, no line feed at the end, a\n"
     "byte order mark, blanks and tabs at the end of a line and after 'flag', a\n"
     "decimal flag ('flag 3'), no flag line (flag 0), comment lines ('#' and a\n"
     "blank), a comment after the flag or a level's number ('flag 3  # cross')\n"
     "and one empty line after a level. Anything else is refused at its place\n"
     "as FILE:LINE:COLUMN: (columns count characters) and nothing is written.\n"},
    {"copy", runCopy, {{FROM}, {ALLOW_ABSENT,
       "  --allow-absent          a FROM the file does not hold whole reads as\n"
       "                          empty; without it such a level is refused\n"}, {QUIET}},
     "  copy FROM TO            the record of level FROM copied to level TO\n"
     "  copy A..B TO            levels A to B copied to the levels from TO on\n"
     "  copy --from OTHER A[..B] TO\n"
     "                          levels of another data file copied in\n",
     "Usage: gravlin-levels [--file PATH] copy FROM TO [--allow-absent]\n"
     "       gravlin-levels [--file PATH] copy A..B TO [--allow-absent]\n"
     "       gravlin-levels [--file PATH] copy --from OTHER A[..B] TO [--allow-absent]\n"
     "\n"
     "Copies the 89 bytes of level FROM's record to level TO; with a range, the\n"
     "records of levels A to B to the levels from TO on, every one read before\n"
     "the first is written, so that ranges that overlap copy as if through a\n"
     "buffer. All of them are written, or none. No other byte of the data file\n"
     "changes; a missing data file is created.\n"},
    {"move", runMove, {{ALLOW_ABSENT,
       "  --allow-absent          a FROM the file does not hold whole reads as\n"
       "                          empty; without it such a level is refused\n"}, {QUIET}},
     "  move FROM TO            level FROM (or range A..B) moved to TO, FROM emptied\n",
     "Usage: gravlin-levels [--file PATH] move FROM TO [--allow-absent]\n"
     "       gravlin-levels [--file PATH] move A..B TO [--allow-absent]\n"
     "\n"
     "Copies level FROM's record, or those of levels A to B, to the levels from\n"
     "TO on, as copy does, and writes empty records, flag 0, for the levels it\n"
     "moved from that it did not write. All of it is written, or nothing.\n"},
    {"swap", runSwap, {{ALLOW_ABSENT}, {QUIET}},
     "  swap A B                the records of levels A and B swapped\n",
     "Usage: gravlin-levels [--file PATH] swap A B [--allow-absent]\n"
     "\n"
     "Swaps the records of levels A and B: both written, or neither.\n"},
    {"insert", runInsert, {{QUIET}},
     "  insert N[..L] [COUNT]   levels N to L (or 9) shifted COUNT up, N left empty\n",
     "Usage: gravlin-levels [--file PATH] insert N [COUNT]\n"
     "       gravlin-levels [--file PATH] insert N..L [COUNT]\n"
     "\n"
     "Makes room for COUNT levels (1 without it) at level N, within levels N\n"
     "to L: levels N to L-COUNT move COUNT up, and levels N to N+COUNT-1\n"
     "become empty records, flag 0. Without L the levels shift within N to 9,\n"
     "the game's levels, so N and N+COUNT-1 are 9 at most. Refused, with\n"
     "nothing written, where a level that would be pushed past L is not empty\n"
     "(empty: all 89 bytes 0). No byte outside the records of N to L changes;\n"
     "N is 1 or more. All of it is written, or nothing.\n"},
    {"delete", runDelete, {{QUIET}},
     "  delete N[..L] [COUNT]   levels N on dropped, those above to L (or 9) moved down\n",
     "Usage: gravlin-levels [--file PATH] delete N [COUNT]\n"
     "       gravlin-levels [--file PATH] delete N..L [COUNT]\n"
     "\n"
     "Drops COUNT levels (1 without it) from level N on, within levels N to L:\n"
     "levels N+COUNT to L move COUNT down, and the levels freed at the end of\n"
     "the range become empty records, flag 0. Without L the levels shift\n"
     "within N to 9, the game's levels, so N and N+COUNT-1 are 9 at most. No\n"
     "byte outside the records of N to L changes, and the file never grows;\n"
     "N is 1 or more. All of it is written, or nothing.\n"},
    {"clear", runClear, {{QUIET}},
     "  clear LEVELS...         empty records, flag 0\n",
     "Usage: gravlin-levels [--file PATH] clear LEVELS...\n"
     "\n"
     "Writes empty records, flag 0, for the levels: all of them, or none when a\n"
     "write fails. No other byte of the data file changes; a missing data file\n"
     "is created.\n"},
    {"recover", runRecover, {{QUIET,
       "  -q, --quiet             no line when there is nothing to put back\n"}},
     "  recover                 a change of several levels that a kill cut short put back\n",
     "Usage: gravlin-levels [--file PATH] recover [--quiet]\n"
     "\n"
     "Puts back a change of several levels that a kill or a power cut left\n"
     "half done, from its journal PATH-journal beside the data file, and removes\n"
     "the journal; every command that writes the file does the same first, and\n"
     "the commands that only read refuse such a file. A line on standard error\n"
     "tells what was put back, also with -q; without a journal, one says there\n"
     "is nothing to put back.\n"},
    {"show", runShow, {{COLOUR}, {ALLOW_ABSENT,
       "  --allow-absent          a level the file does not hold whole is shown,\n"
       "                          the cells past the end of the file as '\xE2\x96\x91' (red\n"
       "                          in colour); without it such a level is refused\n"}, {RULER}},
     "  show LEVEL              the level for people, in colour on a terminal\n",
     "Usage: gravlin-levels [--file PATH] show LEVEL [--color[=WHEN]] [--allow-absent]\n"
     "                                          [--ruler]\n"
     "\n"
     "Shows the level: in colour as the editor does, green '.' and '\xE2\x96\x88' on\n"
     "black; without colour exactly what export writes.\n"},
    {"render", runRender, {{OUTPUT}, {SCALE}, {COLUMNS}, {PAGES}, {GRID}, {BORDER}, {NO_LABELS}, {ALLOW_ABSENT,
       "      --allow-absent      taken, as by the other commands; absent and\n"
       "                          partial levels are drawn with or without it\n"}, {QUIET,
       "  -q, --quiet             no progress line on a terminal\n"}},
     "  render LEVELS... -o OUT.png\n"
     "                          a PNG picture of the levels, a labelled sheet of several\n",
     "Usage: gravlin-levels [--file PATH] render LEVELS... -o OUT.png [OPTION...]\n"
     "\n"
     "Writes a PNG picture of the levels: each cell N by N pixels, set cells\n"
     "green, empty cells black. Several levels make a sheet in rows, in the\n"
     "order given, N dark grey pixels apart, each tile labelled under it with\n"
     "its level, its flag when not 0, and ABSENT or PARTIAL. Cells the file does\n"
     "not hold are hatched red. The picture replaces OUT.png only once it is\n"
     "whole; a sheet larger than 1000000 pixels either way is refused.\n"},
    {"diff", runDiff, {{STAT}, {PNG}, {SCALE,
       "  -s, --scale N           pixels a cell of the picture, 1 to 64 (default 8)\n"}},
     "  diff A B                the levels that differ, as a unified diff of their texts\n",
     "Usage: gravlin-levels [--file PATH] diff A B [--stat] [--png OUT.png [--scale N]]\n"
     "       gravlin-levels diff PATH OLD OLD-HEX OLD-MODE NEW NEW-HEX NEW-MODE\n"
     "\n"
     "Compares two data files, texts of levels (documents, or single-level\n"
     "texts named level-00007.txt or 7.txt) or folders of them, in any\n"
     "pairing, or two levels of the data file. A whole number is a level ('./3'\n"
     "names a file). For each level that differs, writes a block in\n"
     "unified-diff form of the two levels' texts, as export writes them, headed\n"
     "by the file names and the levels.\n"
     "Two data files compare every level either holds at least in part; where\n"
     "a side is a text, the levels the texts hold. A level one side does not\n"
     "hold is compared with no text at all. Where both sides tell the bytes\n"
     "outside the records (a data file, a text with textconv's byte lines),\n"
     "those that differ follow as a block of their own. Exit status: 0 the\n"
     "same, 1 different, 2 trouble.\n"
     "\n"
     "With git's seven arguments, as git runs an external diff\n"
     "(diff.gravlin.command 'gravlin-levels diff'), writes git's header and\n"
     "the hunks of textconv's two documents, each hunk in one level's block and\n"
     "headed by it ('@@ -1926,5 +1926,5 @@ level 1'); exit status 0 whether or\n"
     "not they differ, as git expects.\n"},
    {"textconv", runTextconv, {},
     "  textconv FILE           every level of a data file as one document, for git\n",
     "Usage: gravlin-levels textconv FILE\n"
     "\n"
     "Writes every level whose record lies at least in part in FILE, from -76\n"
     "on, as one document (as export writes it; bytes past the end as 0), then\n"
     "the bytes outside the records as comment lines ('# bytes 7264: 00 00 01':\n"
     "the first 91 in lines of 16, each 3 after a record that are not all zero,\n"
     "the lines of 16 past the last record that are not all zero), so that git\n"
     "diff shows a data file's changes as levels and cells, and every other\n"
     "changed byte as its line:\n"
     "\n"
     "  echo 'gravlin.bin diff=gravlin' >> .gitattributes\n"
     "  git config diff.gravlin.textconv 'gravlin-levels textconv'\n"
     "\n"
     "and, to head each hunk with the last level line above it (the level\n"
     "before, for a change to a level's flag line or its first two rows):\n"
     "\n"
     "  git config diff.gravlin.xfuncname '^level -?[0-9]+$'\n"},
    {"merge", runMerge, {{CELLS}, {INNER}, {QUIET}},
     "  merge BASE OURS THEIRS [PATH]\n"
     "                          git's merge driver: the three data files merged\n"
     "                          level by level into OURS, conflicts in PATH.conflict\n",
     "Usage: gravlin-levels merge BASE OURS THEIRS [PATH] [--cells] [--inner] [--quiet]\n"
     "\n"
     "Merges three data files as git's merge driver (git's %O %A %B %P), level\n"
     "by level as diff3 goes line by line: a level changed on one side takes\n"
     "that side, the same change on both sides is taken once, different changes\n"
     "are a conflict and OURS keeps its own version. The bytes outside the\n"
     "levels merge the same way by runs; a side that moved levels (insert,\n"
     "delete, move) never mixes silently with the other side's changes. The\n"
     "result replaces OURS whole, its mode kept. Conflicts are written to\n"
     "PATH.conflict (OURS.conflict without PATH): each level with git's markers\n"
     "around its three versions; keep one, delete the rest, then import it.\n"
     "Exit status: 0 merged, 1 conflicts left, 2 nothing merged (OURS as it was).\n"
     "\n"
     "  git config merge.gravlin.driver 'gravlin-levels merge %O %A %B %P'\n"
     "  git config merge.gravlin.recursive gravlin-inner\n"
     "  git config merge.gravlin-inner.driver 'gravlin-levels merge --inner -q %O %A %B'\n"
     "  echo 'gravlin.bin diff=gravlin merge=gravlin' >> .gitattributes\n"},
    {"help", runHelp, {},
     "  help [COMMAND]          this text, or a command's\n",
     "Usage: gravlin-levels help [COMMAND]\n"
     "\n"
     "Shows the program's help, or the command's.\n"},
};

// The command words alone, in the table's order, worked out at compile time as the list from which
// unknownCommand draws its suggestion. The length is taken from the table, so a new entry is
// included without a change here. The views point at the table's string literals and copy no text.
constexpr auto NAMES = [] {
  std::array<std::string_view, std::size(COMMANDS)> names{};
  // The array starts as empty views and the loop fills every slot, so nearestWord is never handed
  // an empty word to compare with.
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = COMMANDS[i].name;
  return names;
}();

// Both kinds of help go to standard output, as they are the result asked for, while an unknown
// word leaves by an exception before anything is written. Since help is itself an entry of the
// table, 'help help' needs no case of its own.
void runHelp(const CommandLine& line) {
  // One word may follow at most. None is needed, so the text for a missing operand has no use and
  // stays empty.
  expectOperands(line, 0, 1, "");
  // Operand 0 is the word help itself, so a size of 1 means that no command was named. Past this
  // branch operands[1] exists.
  if (line.operands.size() == 1) {
    writeStandardOutput(programHelp());
    return;
  }
  const Command* asked = findCommand(line.operands[1]);
  // The null test has to come before help() is called on the entry. The running command's name
  // goes in front, so 'help lst' gives "help: unknown command 'lst'", with the suggestion after it
  // when there is a near word.
  if (asked == nullptr) throw UsageError(line.command + ": " + unknownCommand(line.operands[1]), "");
  writeStandardOutput(asked->help());
}

}  // namespace

// Looks through all twelve slots, the unused ones included. Those hold NO_OPTION, so asking for
// NO_OPTION itself is true for a command with free slots; callers should pass real options. The
// options that every command takes are not in these lists, so a false here does not mean that such
// an option is refused. For CHECK the answer is true for import and false for export.
bool Command::takes(OptionId id) const {
  return std::any_of(std::begin(options), std::end(options), [id](const CommandOption& each) { return each.id == id; });
}

// Puts the text together anew at each call. An entry's own lines win over the option table's
// through CommandOption::lines, which is how the same --allow-absent is described differently
// under copy and show. The lines are joined as they are, so each has to end with its own line
// feed.
std::string Command::help() const {
  std::string text(usage);
  // The first slot alone tells whether there are any options, so an entry has to fill its list
  // from the front. Textconv and help have none, and their help ends with the usage, without a
  // trailing empty line.
  if (options[0].id != NO_OPTION) text += "\n";
  for (const CommandOption& each : options) {
    // Unused slots are skipped rather than ending the loop; optionEntry is thus not asked about
    // NO_OPTION.
    if (each.id != NO_OPTION) text += each.lines();
  }
  return text;
}

// A view of the table itself, not a copy. Readers that list the commands get them in the order of
// the program's help, so moving an entry changes the order in their output too.
std::span<const Command> commands() { return COMMANDS; }

// Compares whole names with case counted: 'list' is found, 'List' and 'li' are not, and an empty
// name matches no entry. A near miss is left to unknownCommand, so a misspelt word never runs a
// command.
const Command* findCommand(std::string_view name) {
  for (const Command& command : COMMANDS) {
    // The address is that of the table's entry, which the loop's reference makes possible; a copy
    // in the loop would leave the caller with a dangling pointer. The first match wins, so a
    // second entry of the same name would never be reached.
    if (command.name == name) return &command;
  }
  // Callers have to test for this before using the entry, as runHelp does.
  return nullptr;
}

// Goes through the same lookup, so it agrees with findCommand on every name, case included.
bool isCommand(std::string_view name) { return findCommand(name) != nullptr; }

// The order of the steps is the order on the page: usage, commands, common options, closing notes.
// Options that belong to single commands do not get lines of their own here; they appear in those
// commands' help.
std::string programHelp() {
  std::string help(PROGRAM_HELP_HEAD);
  // Summaries are appended without a separator, so one that takes several lines, such as import's,
  // has to carry its own line breaks and indents.
  for (const Command& command : COMMANDS) help += command.summary;
  // The leading line feed makes the empty line after the last summary, which has already ended its
  // own line.
  help += "\nOptions:\n";
  // These lines come from the option table, so an option added to COMMON_OPTIONS shows up here
  // without a change to the fixed texts.
  for (const OptionId common : COMMON_OPTIONS) help += optionEntry(common).help;
  // No separator is needed, as this text starts with its own empty line.
  help += PROGRAM_HELP_TAIL;
  return help;
}

// Gives only the words of the message, with no program name in front and no line feed at the end,
// so that a caller can set it into a longer one, as runHelp does. The name is quoted as it was
// typed.
std::string unknownCommand(const std::string& name) {
  std::string message = "unknown command '" + name + "'";
  // The suggestion is added only when nearestWord finds a word; otherwise the message ends after
  // the quoted name. The found view is made into a string because the text before it is joined
  // with +, which takes a string here.
  if (const auto near = nearestWord(name, NAMES)) message += " (did you mean '" + std::string(*near) + "'?)";
  return message;
}

// Works from the commands' own lists, so the message follows the table when an option is given to
// another command. SCALE, for example, is in the lists of render and diff, and CHECK only in that
// of import. An option that every command takes is in none of them, and wordSeries then gets an
// empty list.
std::string ownersOf(OptionId id) {
  std::vector<std::string> names;
  for (const Command& command : COMMANDS) {
    // Strings are built from the names here, since wordSeries is handed a vector of strings. Each
    // command is visited once, so no name comes twice.
    if (command.takes(id)) names.emplace_back(command.name);
  }
  // The table is in the help's order, not the alphabet's: SCALE collects render before diff, and
  // sorting turns that into diff, render. The message thus stays the same when entries are moved
  // in the table.
  std::sort(names.begin(), names.end());
  return wordSeries(names);
}

}  // namespace levels_tool
