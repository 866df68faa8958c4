#include "tools/levels/show_picture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/text/cp437.h"
#include "console/text/grid_colours.h"
#include "console/text/sgr_colour.h"
#include "tools/levels/form/level_text.h"

namespace levels_tool {

namespace {

// The editor's grid colour (green) and mark colour (red) on its black
// background.
constexpr int BACKGROUND_COLOUR = 0;
// A cell whose byte lies past the end of the file, as render hatches it.
constexpr std::uint8_t LIGHT_SHADE = 176;
// The ruler's row numbers and the blank after them.
constexpr int RULER_MARGIN = 3;

std::string colourSgr(int colour) {
  return "\x1b[" + std::to_string(console::sgr::foreground(colour)) + ";" +
         std::to_string(console::sgr::background(BACKGROUND_COLOUR)) + "m";
}
constexpr std::string_view RESET_SGR = "\x1b[0m";

bool environmentSays(const char* name, bool (*test)(std::string_view)) {
  const char* value = std::getenv(name);
  return test(value == nullptr ? std::string_view() : std::string_view(value));
}

}  // namespace

bool colourWanted(ColourWhen when) {
  if (when != ColourWhen::Auto) return when == ColourWhen::Always;
  if (::isatty(STDOUT_FILENO) != 1) return false;
  if (environmentSays("NO_COLOR", [](std::string_view value) { return !value.empty(); })) return false;
  return environmentSays("TERM", [](std::string_view value) { return !value.empty() && value != "dumb"; });
}

std::string levelPicture(const FileLevel& level, ShowForm form) {
  const std::string_view setCell = form.colour ? console::cp437::glyph(console::cp437::FULL_BLOCK) : "#";
  const std::string_view pastEnd = console::cp437::glyph(LIGHT_SHADE);
  std::string picture = "flag " + flagText(level.record.flag);
  if (level.state() != RecordState::Present) {
    picture += "  # " + std::string(stateName(level.state())) + ": " + std::string(pastEnd) +
               " lies past the end of the file";
  }
  picture += "\n";
  if (form.ruler) {
    // The tens above the units, the tens blank below column 10.
    std::string tens(RULER_MARGIN, ' ');
    std::string units(RULER_MARGIN, ' ');
    for (int column = 1; column <= RECORD_COLUMNS; ++column) {
      tens += column < 10 ? ' ' : static_cast<char>('0' + column / 10);
      units += static_cast<char>('0' + column % 10);
    }
    picture += tens + "\n" + units + "\n";
  }
  bool marking = false;  // the current colour is the mark's, not the grid's
  for (int y = 0; y < RECORD_ROWS; ++y) {
    if (form.ruler) {
      char number[8];
      std::snprintf(number, sizeof number, "%*d ", RULER_MARGIN - 1, y + 1);
      picture += number;
    }
    if (form.colour) picture += colourSgr(GRID_COLOUR);
    marking = false;
    for (int x = 0; x < RECORD_COLUMNS; ++x) {
      const bool held = level.holdsCell(x, y);
      if (form.colour && held == marking) {
        marking = !held;
        picture += colourSgr(held ? GRID_COLOUR : MARK_COLOUR);
      }
      picture += !held ? pastEnd : level.record.cell(x, y) ? setCell : ".";
    }
    if (form.colour) picture += RESET_SGR;
    picture += "\n";
  }
  return picture;
}

}  // namespace levels_tool
