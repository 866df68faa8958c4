/*
 * Turns one data file into text: levels and outside bytes are both read before the file is closed,
 * then the output is built whole in memory and written in a single call.
 */
#include "tools/levels/textconv_command.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/document_output.h"
#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/file_outside_bytes.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

void runTextconv(const CommandLine& line) {
  expectOperands(line, 1, 1, "no data file given");
  LevelFile data(line.operands[1], LevelFile::Use::Read);
  if (data.size() == 0) return;
  // Clamped at 0 because a negative count cast to size_t would become a huge length; a last level
  // of LOWEST_LEVEL + 2 gives 3 entries.
  std::vector<int> levels(static_cast<std::size_t>(std::max(0, lastLevelInFile(data.size()) - LOWEST_LEVEL + 1)));
  std::iota(levels.begin(), levels.end(), LOWEST_LEVEL);
  const std::vector<FileLevel> found = readLevels(data, levels);
  const OutsideBytes outside = readOutsideBytes(data);
  data.close();
  // The bytes outside the records after the levels, as comments, so that
  // git shows a change of them too.
  std::string out;
  addDocument(found, out);
  // With no levels found, the outside text starts the output without a separator.
  if (!found.empty()) out += BLOCK_SEPARATOR;
  writeStandardOutput(out + outsideText(outside));
}

}  // namespace levels_tool
