#pragma once
// The one line a writing command leaves on standard error once its write
// is done: what it did, how many of the levels changed or are new, and
// whether the data file grew, so that a level typed wrong (99999 for 9)
// does not pass unseen.
#include <cstddef>
#include <cstdint>
#include <string>

namespace levels_tool {

struct WriteSummary {
  // What was done, as the line starts: "imported 20 levels into gravlin.bin".
  std::string done;
  std::size_t changed = 0;
  std::size_t added = 0;
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
  bool created = false;  // the write made the file
};

// "imported 20 levels into gravlin.bin (3 changed, 1 new; the file grew
// from 7.2 KiB to 8.1 KiB)"; "(nothing changed)" when every level stays;
// "(9 new; the file was created, 8 KiB)" for a file the write made.
std::string summaryLine(const WriteSummary& summary);

// "1 level", "20 levels".
std::string levelCount(std::size_t count);

// A file's length for people: "89 bytes", "7.2 KiB", "8 KiB", "74.6 MiB".
std::string byteSize(std::int64_t bytes);

}  // namespace levels_tool
