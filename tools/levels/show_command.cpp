/*
 * Reads a single level, closes the file, and only then checks that the level may be shown and
 * writes its picture. The operands and the colour word are settled before the file is opened, so a
 * mistake there never reaches it.
 */
#include "tools/levels/show_command.h"

#include <span>

#include "tools/levels/command_operands.h"
#include "tools/levels/missing_levels.h"
#include "tools/levels/show_picture.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

FileLevel readOne(const std::string& file, int level) {
  LevelFile data(file, LevelFile::Use::Read);
  // Asked for as a span of one, so the first entry is the level wanted.
  FileLevel found = readLevels(data, std::span(&level, 1)).front();
  data.close();
  return found;
}

// The level for people; with `ruler` the editor's columns and rows around it.
void showLevel(const CommandLine& line, int level, ColourWhen colour, bool ruler) {
  const FileLevel found = readOne(line.file, level);
  refuseMissing(line.command, std::span(&found, 1), line.has(ALLOW_ABSENT));
  writeStandardOutput(levelPicture(found, {colourWanted(colour), ruler}));
}

}  // namespace

void runShow(const CommandLine& line) {
  expectOperands(line, 1, 1, "no level given");
  // Without the option the choice is Auto; an empty word means Always, which colours piped output
  // too.
  const ColourWhen colour = wordOption(
      line, COLOUR, ColourWhen::Auto,
      {{"", ColourWhen::Always}, {"auto", ColourWhen::Auto}, {"always", ColourWhen::Always}, {"never", ColourWhen::Never}},
      "auto, always or never");
  showLevel(line, levelOperand(line, line.operands[1]), colour, line.has(RULER));
}

}  // namespace levels_tool
