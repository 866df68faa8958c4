#include "tools/levels/list_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/levels/command_operands.h"
#include "tools/levels/form/level_list.h"
#include "tools/levels/form/level_set.h"
#include "tools/levels/store/file_levels.h"
#include "tools/levels/store/level_file.h"
#include "tools/levels/store/standard_output.h"

namespace levels_tool {

namespace {

constexpr int LISTED_FIRST = 1;
constexpr int LISTED_ALWAYS = 9;

// List reads and writes its levels this many at a time, so that what it
// holds does not grow with the file.
constexpr std::size_t LISTED_RUN = 4096;

// The levels a bare `list` shows.
LevelSet listedByDefault(std::int64_t fileSize) {
  int last = LISTED_ALWAYS;
  while (last < HIGHEST_LEVEL && recordOffset(last + 1) < fileSize) ++last;
  LevelSet levels;
  levels.add({LISTED_FIRST, last});
  return levels;
}

// Written as they are read.
void listLevels(const std::string& file, const std::optional<LevelSet>& given, ListFormat format) {
  LevelFile data(file, LevelFile::Use::Read);
  // The given set is read where it is; only the default one is made.
  std::optional<LevelSet> byDefault;
  if (!given) byDefault = listedByDefault(data.size());
  const LevelSet& levels = given ? *given : *byDefault;
  int lowest = HIGHEST_LEVEL;
  int highest = LOWEST_LEVEL;
  for (const LevelRange& range : levels.ranges()) {
    lowest = std::min(lowest, range.first);
    highest = std::max(highest, range.last);
  }
  const TableColumns columns = tableColumns(lowest, highest);
  std::string out = listStart(format, columns);
  bool first = true;
  std::vector<int> run;
  run.reserve(LISTED_RUN);
  const auto listRun = [&] {
    for (const FileLevel& each : readLevels(data, run)) {
      const ListedLevel listed{each.level, recordOffset(each.level), each.state(), each.record.flag,
                               each.record.setCellCount()};
      out += listedLevel(listed, format, first, columns);
      first = false;
    }
    run.clear();
    writeWhenFull(out);
  };
  for (const LevelRange& range : levels.ranges()) {
    for (int level = range.first; level <= range.last; ++level) {
      run.push_back(level);
      if (run.size() == LISTED_RUN) listRun();
    }
  }
  listRun();
  data.close();
  writeStandardOutput(out + listEnd(format, first));
}

}  // namespace

void runList(const CommandLine& line) {
  const ListFormat format = wordOption(line, FORMAT, ListFormat::Table,
                                       {{"table", ListFormat::Table}, {"tsv", ListFormat::Tsv}, {"json", ListFormat::Json}},
                                       "table, tsv or json");
  listLevels(line.file, line.operands.size() > 1 ? std::optional(levelsOperands(line, 1)) : std::nullopt, format);
}

}  // namespace levels_tool
