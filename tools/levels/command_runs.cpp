/*
 * Turns a parsed command line into one call of the function that does the work, with a UsageError
 * for options that do not go together. Operand 0 is the command word, so levels and texts start at
 * index 1, while expectOperands counts without it; operands.size() as its upper limit therefore
 * sets no limit in effect. Rendering takes the longest path: levels, options and the picture's
 * name are read, then sheetsOf divides the levels into pages and settles each page's columns
 * before renderLevels gets the complete list. Nothing is kept between calls.
 */
#include "tools/levels/command_runs.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/control_escapes.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/level_commands.h"
#include "tools/levels/store/journal_file.h"
#include "tools/levels/level_import.h"
#include "tools/levels/reorder_commands.h"
#include "tools/levels/store/standard_output.h"
#include "tools/levels/written_report.h"

namespace levels_tool {

namespace {

// The most pages: a level each.
constexpr int MOST_PAGES = HIGHEST_LEVEL - LOWEST_LEVEL + 1;

// --columns auto: each sheet's columns chosen for it.
bool autoColumnsAsked(const CommandLine& line) {
  // The last --columns decides, so '--columns 4 --columns auto' is automatic and the reverse order
  // is not.
  const GivenOption* columns = line.last(COLUMNS);
  return columns != nullptr && columns->value == "auto";
}

// With automatic columns, options.columns keeps its initial value here; sheetsOf sets it page by
// page, because it depends on how many levels a page holds.
SheetOptions sheetOptions(const CommandLine& line) {
  SheetOptions options;
  options.scale = numberOption(line, SCALE, DEFAULT_SCALE, LOWEST_SCALE, HIGHEST_SCALE, "the scale");
  if (!autoColumnsAsked(line)) {
    options.columns = numberOption(line, COLUMNS, DEFAULT_COLUMNS, LOWEST_COLUMNS, HIGHEST_COLUMNS, "the columns");
  }
  options.grid = line.has(GRID);
  options.border = line.has(BORDER);
  options.labels = !line.has(NO_LABELS);
  // Comes after the scale is read, so that without --scale the default is what gets compared.
  if (options.grid && options.scale < LOWEST_GRID_SCALE) {
    throw UsageError("render: --grid needs a scale of " + std::to_string(LOWEST_GRID_SCALE) + " or more, not " +
                         std::to_string(options.scale),
                     "render");
  }
  return options;
}

// The picture's name from -o: a PNG, or '-'.
std::string pictureName(const CommandLine& line) {
  const std::optional<std::string> out = pictureOption(line, OUTPUT);
  if (!out) throw UsageError("render: no picture named (-o OUT.png)", "render");
  return *out;
}

// Refused before any file is opened.
void refuseOversizedSheet(std::size_t tiles, const SheetOptions& options) {
  // The count is that of one page, not of the whole command line, and a side of exactly
  // LARGEST_SHEET_SIDE passes.
  const SheetSize size = sheetSize(tiles, options);
  if (size.width > LARGEST_SHEET_SIDE || size.height > LARGEST_SHEET_SIDE) {
    throw UsageError("render: the sheet would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                         " pixels; the largest written is " + std::to_string(LARGEST_SHEET_SIDE) + " either way",
                     "render");
  }
}

// The fewest pages, from `pages` on, whose sheets --columns auto can lay
// out within VIEWER_SIDE; the largest page decides.
std::size_t pagesThatFit(std::size_t tiles, std::size_t pages, const SheetOptions& options, std::size_t label) {
  while (pages < tiles && !autoColumns((tiles + pages - 1) / pages, options, label)) ++pages;
  // The division rounds up to the size of the largest page: 10 tiles on 3 pages give (10 + 3 - 1)
  // / 3 = 4. If 4 tiles find no columns, 4 pages are tried with 13 / 4 = 3 tiles, and so on, at
  // the latest until each page holds one.
  return pages;
}

// Each picture the command line asks for: one named by -o, or with
// --pages N that many, named from it. Oversized sheets are refused before
// any file is opened.
std::vector<RenderedSheet> sheetsOf(const CommandLine& line, const std::vector<int>& levels,
                                    const SheetOptions& options, const std::string& out) {
  std::size_t pages = 1;
  if (line.has(PAGES)) {
    pages = static_cast<std::size_t>(numberOption(line, PAGES, 1, 1, MOST_PAGES, "the pages"));
    if (out == "-") throw UsageError("render: --pages writes a file a page, named from -o OUT.png, not '-'", "render");
    // More pages than levels would leave a page with nothing to draw, so --pages 5 for 3 levels
    // ends here.
    if (pages > levels.size()) {
      throw UsageError("render: " + levelCount(levels.size()) + " make at most " + std::to_string(levels.size()) +
                           (levels.size() == 1 ? " page" : " pages") + ", not " + std::to_string(pages),
                       "render");
    }
  }
  const bool automatic = autoColumnsAsked(line);
  // Measured over all the levels, so that the fit test and every page's column choice reckon with
  // the same width, whichever levels a page gets.
  const std::size_t label = automatic && options.labels ? widestPossibleLabel(levels) : 0;
  if (automatic) {
    // pagesThatFit gives back the count it was handed when the largest page fits; a different
    // result is a higher count, which the message offers.
    if (const std::size_t fit = pagesThatFit(levels.size(), pages, options, label); fit != pages) {
      throw UsageError("render: --columns auto finds no sheet of " + levelCount((levels.size() + pages - 1) / pages) +
                           " within " + std::to_string(VIEWER_SIDE) + " pixels either way; --pages " +
                           std::to_string(fit) + " makes sheets that fit",
                       "render");
    }
  }
  std::vector<RenderedSheet> sheets;
  for (const SheetPage& page : splitIntoPages(levels.size(), pages)) {
    // The list's size before the push numbers the pages from 1. The test is for the option, not
    // the count, so --pages 1 also takes its name from pageName.
    RenderedSheet sheet{line.has(PAGES) ? pageName(out, sheets.size() + 1, pages) : out, page, options};
    // Set in the sheet's own copy, so pages of different sizes can differ in columns, and set
    // before the size check, which measures with it.
    if (automatic) sheet.options.columns = *autoColumns(page.count, options, label);
    refuseOversizedSheet(page.count, sheet.options);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace

void runList(const CommandLine& line) {
  const ListFormat format = wordOption(line, FORMAT, ListFormat::Table,
                                       {{"table", ListFormat::Table}, {"tsv", ListFormat::Tsv}, {"json", ListFormat::Json}},
                                       "table, tsv or json");
  // Without operands the choice of levels is left to listLevels; nullopt is not an empty
  // selection.
  listLevels(line.file, line.operands.size() > 1 ? std::optional(levelsOperands(line, 1)) : std::nullopt, format);
}

void runExport(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const std::vector<int> levels = levelsOperands(line, 1).levels();
  // This branch returns, so the --prune check below is reached only when --split is missing.
  if (const GivenOption* split = line.last(SPLIT)) {
    exportSplit(line.file, levels, *split->value, {line.has(ALLOW_ABSENT), line.has(PRUNE), line.has(QUIET)});
    return;
  }
  if (line.has(PRUNE)) throw UsageError("export: --prune needs --split DIR, the folder it prunes", "export");
  // One level as it is; several, or a range, as a document.
  const bool document = line.operands.size() > 2 || line.operands[1].find("..") != std::string::npos;
  // How the levels are written decides the form, not how many they come to: '7' is a bare text, '7
  // 8' and '7..7' are documents.
  exportLevels(line.file, levels, document, line.has(ALLOW_ABSENT));
}

void runImport(const CommandLine& line) {
  // `export ... | gravlin-levels import` reads nothing without '-'.
  const bool piped = ::isatty(STDIN_FILENO) == 0;
  expectOperands(line, 1, line.operands.size(),
                 piped ? "no level or text given; to read standard input, give '-'" : "no level or text given");
  const bool check = line.has(CHECK);
  // A first operand that is a number, or looks like one, is a level: its
  // text follows, or comes on standard input.
  const std::string& first = line.operands[1];
  // '-5' and '1..9' count as numeric and go to levelOperand, while '7.txt' and './3' hold other
  // characters and are read as texts. '-' is kept out by name, since it consists of an allowed
  // character.
  const bool numeric = first != "-" && first.find_first_not_of("+-.0123456789") == std::string::npos;
  if (numeric) {
    expectOperands(line, 1, 2, "");
    const int level = levelOperand("import", first);
    const ChangeCounts counts = importLevel(line.file, level, line.operands.size() > 2 ? line.operands[2] : "-", check);
    if (!check) tellWritten(line, "imported level " + std::to_string(level) + " into " + line.file, counts);
    return;
  }
  const std::vector<std::string> texts(line.operands.begin() + 1, line.operands.end());
  const TextsImported done = importTexts(line.file, texts, check, line.has(QUIET));
  // Told with --check too, since it concerns the texts and not what was written.
  if (!done.notInTexts.empty() && !line.has(QUIET)) {
    // A level file taken out of a folder takes nothing out of the data file.
    const bool several = severalLevels(done.notInTexts);
    writeStandardError(levelsNamed(done.notInTexts) + " of " + line.file + (several ? " are" : " is") +
                       (texts.size() == 1 ? " in no file of " + texts.front() : " in none of the texts") +
                       (several ? " (left as they are)\n" : " (left as it is)\n"));
  }
  if (!check) tellWritten(line, "imported " + levelCount(done.counts.levels) + " into " + line.file, done.counts);
}

void runClear(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const ChangeCounts counts = clearLevels(line.file, levelsOperands(line, 1).levels());
  tellWritten(line, "cleared " + levelCount(counts.levels) + " in " + line.file, counts);
}

void runRecover(const CommandLine& line) {
  expectOperands(line, 0, 0, "");
  // settleJournal stands first in the condition so that it also runs with --quiet; only the
  // message depends on that option.
  if (!settleJournal(line.file) && !line.has(QUIET)) {
    // The line feed is added after the escaping, which covers the file name, so it still ends the
    // line.
    writeStandardError(escapeControls("gravlin-levels: " + line.file + ": nothing to put back") + "\n");
  }
}

void runShow(const CommandLine& line) {
  expectOperands(line, 1, 1, "no level given");
  // The empty word is --color without a value and means always; leaving the option out means auto.
  const ColourWhen colour = wordOption(
      line, COLOUR, ColourWhen::Auto,
      {{"", ColourWhen::Always}, {"auto", ColourWhen::Auto}, {"always", ColourWhen::Always}, {"never", ColourWhen::Never}},
      "auto, always or never");
  showLevel(line.file, levelOperand("show", line.operands[1]), colour, line.has(ALLOW_ABSENT), line.has(RULER));
}

void runRender(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const std::vector<int> levels = levelsOperands(line, 1).levels();
  const SheetOptions options = sheetOptions(line);
  const std::string out = pictureName(line);
  renderLevels(line.file, levels, sheetsOf(line, levels, options, out), line.has(QUIET));
}

}  // namespace levels_tool
