#include "tools/levels/form/level_list.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/levels/form/level_text.h"

namespace levels_tool {

namespace {

std::string table(std::span<const ListedLevel> levels) {
  std::string out = "level offset state   flag cells\n";
  for (const ListedLevel& listed : levels) {
    char line[96];
    std::snprintf(line, sizeof line, "%-5d %-6lld %-7s %-4s %d\n", listed.level, static_cast<long long>(listed.offset),
                  std::string(stateName(listed.state)).c_str(), flagText(listed.flag).c_str(), listed.cells);
    out += line;
  }
  return out;
}

std::string tabSeparated(std::span<const ListedLevel> levels) {
  std::string out;
  for (const ListedLevel& listed : levels) {
    char line[96];
    std::snprintf(line, sizeof line, "%d\t%lld\t%s\t%u\t%d\n", listed.level, static_cast<long long>(listed.offset),
                  std::string(stateName(listed.state)).c_str(), static_cast<unsigned>(listed.flag), listed.cells);
    out += line;
  }
  return out;
}

std::string json(std::span<const ListedLevel> levels) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const ListedLevel& listed : levels) {
    array.push_back({{"level", listed.level},
                     {"offset", listed.offset},
                     {"state", stateName(listed.state)},
                     {"flag", listed.flag},
                     {"cells", listed.cells}});
  }
  return array.dump(2) + "\n";
}

}  // namespace

std::string levelList(std::span<const ListedLevel> levels, ListFormat format) {
  switch (format) {
    case ListFormat::Tsv:
      return tabSeparated(levels);
    case ListFormat::Json:
      return json(levels);
    case ListFormat::Table:
      break;
  }
  return table(levels);
}

}  // namespace levels_tool
