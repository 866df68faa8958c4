#pragma once
// Import: texts of levels into the data file, all of them or none. Every
// text is read and checked before the data file is opened for writing; a
// refused text's faults end in TextRefused, each naming the file it came
// from, and its failures are told of `command`. With `check` nothing is written, and what the import would do to
// each level goes to standard output as it is found.
#include <span>
#include <string>
#include <vector>

#include "tools/levels/command_line_reading.h"
#include "tools/levels/store/level_change.h"

namespace levels_tool {

// `import`: one level's text, or documents, texts and folders of them,
// from the command line.
void runImport(const CommandLine& line);

// One level's text form from `source` ("-" for standard input), as level
// `level`.
ChangeCounts importLevel(const std::string& command, const std::string& file, int level, const std::string& source,
                         bool check);

struct TextsImported {
  ChangeCounts counts;  // planned, with `check`
  // Where a folder was among the operands, the levels of the data file that
  // no text held, which the import leaves as they are: from 1 to the file's
  // last level, and from -76 on where a text held a level below 1.
  std::vector<int> notInTexts;
};

// The texts the operands name: documents of levels, texts of single levels
// (each its level from its name: level-00007.txt, 7.txt) and folders of
// them (their *.txt files; names that start with '.' are left out), "-"
// for a document on standard input. A file named twice (by two paths, a
// link, or a folder and a file in it) is read once. A level given by two
// of them is refused, naming both. Unless `quiet`, a progress line over the
// files read shows on a terminal.
TextsImported importTexts(const std::string& command, const std::string& file, std::span<const std::string> operands,
                          bool check, bool quiet);

}  // namespace levels_tool
