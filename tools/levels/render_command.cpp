#include "tools/levels/render_command.h"

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/level_sheet.h"
#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/write_summary.h"
#include "tools/levels/form/sheet_pages.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/levels_failure.h"
#include "tools/levels/store/picture_output.h"
#include "tools/levels/store/progress_report.h"
#include "tools/levels/store/sheet_png.h"

namespace levels_tool {

namespace {

// One picture of a render: its name ("-" for standard output), its levels
// and its layout.
struct RenderedSheet {
  std::string out;
  SheetPage page;
  SheetOptions options;
};

// The most pages: a level each.
constexpr int MOST_PAGES = HIGHEST_LEVEL - LOWEST_LEVEL + 1;

// --columns auto: each sheet's columns chosen for it.
bool autoColumnsAsked(const CommandLine& line) {
  const GivenOption* columns = line.last(COLUMNS);
  return columns != nullptr && columns->value == "auto";
}

SheetOptions sheetOptions(const CommandLine& line) {
  SheetOptions options;
  options.scale = numberOption(line, SCALE, DEFAULT_SCALE, LOWEST_SCALE, HIGHEST_SCALE, "the scale");
  if (!autoColumnsAsked(line)) {
    options.columns = numberOption(line, COLUMNS, DEFAULT_COLUMNS, LOWEST_COLUMNS, HIGHEST_COLUMNS, "the columns");
  }
  options.grid = line.has(GRID);
  options.border = line.has(BORDER);
  options.labels = !line.has(NO_LABELS);
  if (options.grid && options.scale < LOWEST_GRID_SCALE) {
    throw usageError(line, "--grid needs a scale of " + std::to_string(LOWEST_GRID_SCALE) + " or more, not " +
                               std::to_string(options.scale));
  }
  return options;
}

// The picture's name from -o: a PNG, or '-'.
std::string pictureName(const CommandLine& line) {
  const std::optional<std::string> out = pictureOption(line, OUTPUT);
  if (!out) throw usageError(line, "no picture named (-o OUT.png)");
  return *out;
}

// Refused before any file is opened.
void refuseOversizedSheet(const CommandLine& line, std::size_t tiles, const SheetOptions& options) {
  const SheetSize size = sheetSize(tiles, options);
  if (size.width > LARGEST_SHEET_SIDE || size.height > LARGEST_SHEET_SIDE) {
    throw usageError(line, "the sheet would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                               " pixels; the largest written is " + std::to_string(LARGEST_SHEET_SIDE) + " either way");
  }
}

// The fewest pages, from `pages` on, whose sheets --columns auto can lay
// out within VIEWER_SIDE; the largest page decides.
std::size_t pagesThatFit(std::size_t tiles, std::size_t pages, const SheetOptions& options, std::size_t label) {
  while (pages < tiles && !autoColumns((tiles + pages - 1) / pages, options, label)) ++pages;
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
    if (out == "-") throw usageError(line, "--pages writes a file a page, named from -o OUT.png, not '-'");
    if (pages > levels.size()) {
      throw usageError(line, levelCount(levels.size()) + " make at most " + std::to_string(levels.size()) +
                                 (levels.size() == 1 ? " page" : " pages") + ", not " + std::to_string(pages));
    }
  }
  const bool automatic = autoColumnsAsked(line);
  const std::size_t label = automatic && options.labels ? widestPossibleLabel(levels) : 0;
  if (automatic) {
    if (const std::size_t fit = pagesThatFit(levels.size(), pages, options, label); fit != pages) {
      throw usageError(line, "--columns auto finds no sheet of " + levelCount((levels.size() + pages - 1) / pages) +
                                 " within " + std::to_string(VIEWER_SIDE) + " pixels either way; --pages " +
                                 std::to_string(fit) + " makes sheets that fit");
    }
  }
  std::vector<RenderedSheet> sheets;
  for (const SheetPage& page : splitIntoPages(levels.size(), pages)) {
    RenderedSheet sheet{line.has(PAGES) ? pageName(out, sheets.size() + 1, pages) : out, page, options};
    if (automatic) sheet.options.columns = *autoColumns(page.count, options, label);
    refuseOversizedSheet(line, page.count, sheet.options);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

// The levels read once, then each sheet written in turn; unless --quiet, a
// progress line over all of their levels shows on a terminal.
void renderLevels(const CommandLine& line, const std::vector<int>& levels, const std::vector<RenderedSheet>& sheets) {
  LevelFile data(line.file, LevelFile::Use::Read);
  const std::vector<FileLevel> tiles = readLevels(data, levels);
  for (const RenderedSheet& sheet : sheets) {
    struct stat existing {};
    if (sheet.out != "-" && ::stat(sheet.out.c_str(), &existing) == 0 && data.sameFileAs(existing)) {
      throw Failure(line.command + ": " + sheet.out + ": is the data file; the picture would overwrite it");
    }
  }
  data.close();
  ProgressReport progress("rendering levels", tiles.size(), line.has(QUIET));
  for (const RenderedSheet& sheet : sheets) {
    const std::span<const FileLevel> drawn = std::span(tiles).subspan(sheet.page.first, sheet.page.count);
    const PictureWriter write = [&](int descriptor) {
      return writeSheetPng(descriptor, drawn, sheet.options,
                           [&](std::size_t done) { progress.advance(sheet.page.first + done); });
    };
    if (sheet.out == "-") {
      writePictureToStandardOutput(write, line.command);
    } else {
      replacePicture(sheet.out, write, line.command);
    }
  }
  progress.finish();
}

}  // namespace

void runRender(const CommandLine& line) {
  expectOperands(line, 1, line.operands.size(), "no level given");
  const std::vector<int> levels = levelsOperands(line, 1).levels();
  const SheetOptions options = sheetOptions(line);
  const std::string out = pictureName(line);
  renderLevels(line, levels, sheetsOf(line, levels, options, out));
}

}  // namespace levels_tool
