/*
 * Words the difference between a level's stored record and the one to be imported, without writing
 * anything.
 */
#include "tools/levels/form/import_plan.h"

#include "tools/levels/form/changed_cells.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/write_summary.h"

namespace levels_tool {

std::string planLine(const FileLevel& before, const LevelRecord& after, std::int64_t fileSize) {
  std::string line = "level " + std::to_string(before.level) + ": ";
  // A partial record counts as new too, since its bytes do not all lie in the file yet.
  if (before.state() != RecordState::Present) {
    const std::int64_t end = recordOffset(before.level) + static_cast<std::int64_t>(RECORD_BYTES);
    return line + "new (the file grows to " + byteSize(std::max(end, fileSize)) + ")";
  }
  // The cell count leaves out the flag byte, so the flag is compared on its own; with both
  // changed, a comma joins the two.
  const int cells = cellsChanged(before.record, after);
  std::string what;
  if (cells > 0) what = std::to_string(cells) + (cells == 1 ? " cell changes" : " cells change");
  if (before.record.flag != after.flag) {
    what += (what.empty() ? "" : ", ") + std::string("flag ") + flagText(before.record.flag) + " -> " + flagText(after.flag);
  }
  return line + (what.empty() ? "unchanged" : what);
}

}  // namespace levels_tool
