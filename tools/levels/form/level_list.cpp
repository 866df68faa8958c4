#include "tools/levels/form/level_list.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"

namespace levels_tool {

namespace {

// The state column as wide as its longest word and the flag's as its
// header (&hFF is no wider), so that only the level's and the offset's
// change with the levels listed.
constexpr int STATE_WIDTH = 7;
constexpr int FLAG_WIDTH = 4;

std::string tableLine(const std::string& level, const std::string& offset, std::string_view state,
                      const std::string& flag, const std::string& cells, TableColumns columns) {
  char line[128];
  std::snprintf(line, sizeof line, "%-*s %-*s %-*s %-*s %s\n", static_cast<int>(columns.level), level.c_str(),
                static_cast<int>(columns.offset), offset.c_str(), STATE_WIDTH, std::string(state).c_str(), FLAG_WIDTH,
                flag.c_str(), cells.c_str());
  return line;
}

std::string tableLine(const ListedLevel& listed, TableColumns columns) {
  return tableLine(std::to_string(listed.level), std::to_string(listed.offset), stateName(listed.state),
                   flagText(listed.flag), std::to_string(listed.cells), columns);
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

TableColumns tableColumns(int lowest, int highest) {
  TableColumns columns;
  // Both grow with the distance from 0, the offsets with the level.
  for (int level : {lowest, highest}) {
    columns.level = std::max(columns.level, std::to_string(level).size());
    columns.offset = std::max(columns.offset, std::to_string(recordOffset(level)).size());
  }
  return columns;
}

std::string listStart(ListFormat format, TableColumns columns) {
  return format == ListFormat::Table ? tableLine("level", "offset", "state", "flag", "cells", columns) : "";
}

std::string listedLevel(const ListedLevel& listed, ListFormat format, bool first, TableColumns columns) {
  switch (format) {
    case ListFormat::Tsv:
      return tabSeparatedLine(listed);
    case ListFormat::Json:
      return (first ? "[\n" : ",\n") + jsonElement(listed);
    case ListFormat::Table:
      break;
  }
  return tableLine(listed, columns);
}

std::string listEnd(ListFormat format, bool empty) {
  if (format != ListFormat::Json) return "";
  return empty ? "[]\n" : "\n]\n";
}

}  // namespace levels_tool
