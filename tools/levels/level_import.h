#pragma once
// Import: texts of levels into the data file, all of them or none. Every
// text is read and checked before the data file is opened for writing; a
// refused text's faults end in TextRefused, each naming the file it came
// from. With `check` nothing is written, and what the import would do to
// each level goes to standard output as it is found.
#include <span>
#include <string>

#include "tools/levels/store/level_change.h"

namespace levels_tool {

// One level's text form from `source` ("-" for standard input), as level
// `level`.
ChangeCounts importLevel(const std::string& file, int level, const std::string& source, bool check);

// The texts the operands name: documents of levels, texts of single levels
// (each its level from its name: level-00007.txt, 7.txt) and folders of
// them (their *.txt files; names that start with '.' are left out), "-"
// for a document on standard input. A level given by two of them is
// refused, naming both.
ChangeCounts importTexts(const std::string& file, std::span<const std::string> operands, bool check);

}  // namespace levels_tool
