/*
 * Joins levels into one document, with a separator before each block but the first of a call, so
 * none trails at the end.
 */
#include "tools/levels/document_output.h"

#include "tools/levels/form/level_document.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

void addDocument(std::span<const FileLevel> levels, std::string& out) {
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) out += BLOCK_SEPARATOR;
    out += levelBlock(levels[i].level, levels[i].record);
    writeWhenFull(out);
  }
}

}  // namespace levels_tool
