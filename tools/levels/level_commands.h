#pragma once
// What each command does, once its command line is read: the data file
// named by `file`, level numbers already in range. Failures throw Failure.
#include <string>
#include <vector>

namespace levels_tool {

// Levels 1 to 9 after a header line: level, offset, state, flag, set cells.
void listLevels(const std::string& file);
// The level's text form on standard output.
void exportLevel(const std::string& file, int level);
// Reads a text form from `source` ("-" for standard input) and writes the
// record; a refused text writes nothing.
void importLevel(const std::string& file, int level, const std::string& source);
void copyLevel(const std::string& file, int from, int to);
// On a terminal the editor's glyphs and colours, else exactly export's text.
void showLevel(const std::string& file, int level);
void renderLevels(const std::string& file, const std::vector<int>& levels, const std::string& out, int scale);

}  // namespace levels_tool
