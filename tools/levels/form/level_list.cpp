#include "tools/levels/form/level_list.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/levels/form/level_text.h"

namespace levels_tool {

namespace {

std::string tableLine(const ListedLevel& listed) {
  char line[96];
  std::snprintf(line, sizeof line, "%-5d %-6lld %-7s %-4s %d\n", listed.level, static_cast<long long>(listed.offset),
                std::string(stateName(listed.state)).c_str(), flagText(listed.flag).c_str(), listed.cells);
  return line;
}

std::string tabSeparatedLine(const ListedLevel& listed) {
  char line[96];
  std::snprintf(line, sizeof line, "%d\t%lld\t%s\t%u\t%d\n", listed.level, static_cast<long long>(listed.offset),
                std::string(stateName(listed.state)).c_str(), static_cast<unsigned>(listed.flag), listed.cells);
  return line;
}

// One element of the array, as nlohmann-json's dump(2) of the whole array
// writes it: the object's own dump one step further in.
std::string jsonElement(const ListedLevel& listed) {
  const nlohmann::ordered_json object = {{"level", listed.level},
                                         {"offset", listed.offset},
                                         {"state", stateName(listed.state)},
                                         {"flag", listed.flag},
                                         {"cells", listed.cells}};
  std::string element = "  ";
  for (char c : object.dump(2)) {
    element += c;
    if (c == '\n') element += "  ";
  }
  return element;
}

}  // namespace

std::string listStart(ListFormat format) {
  return format == ListFormat::Table ? "level offset state   flag cells\n" : "";
}

std::string listedLevel(const ListedLevel& listed, ListFormat format, bool first) {
  switch (format) {
    case ListFormat::Tsv:
      return tabSeparatedLine(listed);
    case ListFormat::Json:
      return (first ? "[\n" : ",\n") + jsonElement(listed);
    case ListFormat::Table:
      break;
  }
  return tableLine(listed);
}

std::string listEnd(ListFormat format, bool empty) {
  if (format != ListFormat::Json) return "";
  return empty ? "[]\n" : "\n]\n";
}

std::string levelList(std::span<const ListedLevel> levels, ListFormat format) {
  std::string out = listStart(format);
  for (std::size_t i = 0; i < levels.size(); ++i) out += listedLevel(levels[i], format, i == 0);
  return out + listEnd(format, levels.empty());
}

}  // namespace levels_tool
