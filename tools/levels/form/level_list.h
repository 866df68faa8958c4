#pragma once
// What `list` writes for each level: its number, its record's offset, its
// state, its flag and its number of set cells, in one of three forms.
#include <cstdint>
#include <string>

#include "tools/levels/form/record_state.h"

namespace levels_tool {

struct ListedLevel {
  int level = 0;
  std::int64_t offset = 0;
  RecordState state = RecordState::Absent;
  std::uint8_t flag = 0;
  int cells = 0;
};

// Table: a header line, then blank-separated columns as wide as their
// widest value, the flag as the editor shows it. Tsv: no header, tab-separated, the flag in decimal.
// Json: an array of objects with the keys level, offset, state, flag
// (decimal) and cells.
enum class ListFormat { Table, Tsv, Json };

// The widths of the table's level and offset columns for levels from
// `lowest` to `highest`: the widest of those levels and of their offsets,
// and at least the headers.
struct TableColumns {
  std::size_t level = 5;
  std::size_t offset = 6;
};
TableColumns tableColumns(int lowest, int highest);

// The list in pieces, written as its levels are read: the start, each level
// (`first` for the first), then the end (`empty` when no level came), the
// table's columns those of the lowest and highest level listed.
std::string listStart(ListFormat format, TableColumns columns);
std::string listedLevel(const ListedLevel& listed, ListFormat format, bool first, TableColumns columns);
std::string listEnd(ListFormat format, bool empty);

}  // namespace levels_tool
