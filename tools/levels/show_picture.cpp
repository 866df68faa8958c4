#include "tools/levels/show_picture.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/text/cp437.h"
#include "console/text/grid_colours.h"
#include "console/text/sgr_colour.h"

namespace levels_tool {

namespace {

// The editor's grid colour on its black background.
constexpr int BACKGROUND_COLOUR = 0;

std::string gridSgr() {
  return "\x1b[" + std::to_string(console::sgr::foreground(GRID_COLOUR)) + ";" +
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

std::string terminalPicture(const std::string& text) {
  const std::string_view setCell = console::cp437::glyph(console::cp437::FULL_BLOCK);
  const std::string colour = gridSgr();
  std::string picture;
  std::size_t start = 0;
  for (int line = 0; start < text.size(); ++line) {
    const std::size_t end = text.find('\n', start);
    const std::string_view content = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (line == 0) {  // the flag line, as it is
      picture.append(content).append("\n");
      continue;
    }
    picture.append(colour);
    for (char cell : content) {
      if (cell == '#') {
        picture.append(setCell);
      } else {
        picture += cell;
      }
    }
    picture.append(RESET_SGR).append("\n");
  }
  return picture;
}

}  // namespace levels_tool
