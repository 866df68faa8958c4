/*
 * Sorts the given levels by record state and, where some are absent or partial, throws one Failure
 * that names them all; levels in any other state pass without a word.
 */
#include "tools/levels/missing_levels.h"

#include <string_view>
#include <vector>

#include "tools/levels/form/levels_named.h"
#include "tools/levels/form/record_state.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

void refuseMissing(const std::string& command, std::span<const FileLevel> levels, bool allowAbsent) {
  // Partial levels pass here too, not just absent ones.
  if (allowAbsent) return;
  std::vector<int> absent;
  std::vector<int> partial;
  for (const FileLevel& level : levels) {
    if (level.state() == RecordState::Absent) absent.push_back(level.level);
    if (level.state() == RecordState::Partial) partial.push_back(level.level);
  }
  // "level 20 is", "levels 21..30 are".
  const auto subject = [](const std::vector<int>& named, std::string_view one, std::string_view several) {
    return levelsNamed(named) + std::string(severalLevels(named) ? several : one);
  };
  // The partial level comes before the absent ones in the file.
  std::vector<std::string> faults;
  if (!partial.empty()) {
    faults.push_back(subject(partial, " is only in part in the file (the file ends inside its record)",
                             " are only in part in the file (the file ends inside their records)"));
  }
  if (!absent.empty()) {
    faults.push_back(subject(absent, " is not in the file (it starts past its end)",
                             " are not in the file (they start past its end)"));
  }
  if (faults.empty()) return;
  // There are at most two faults, so front and back cover them. With one fault both are the same
  // text, hence the size check: partial level 20 and absent 21..30 give two clauses joined by ";
  // ".
  throw Failure(command + ": " + faults.front() + (faults.size() > 1 ? "; " + faults.back() : ""));
}

}  // namespace levels_tool
