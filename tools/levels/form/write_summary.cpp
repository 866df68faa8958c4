/*
 * Words the outcome of a write as one line: summaryLine() joins the level counts with the file's
 * size, which byteSize() puts in bytes, KiB or MiB.
 */
#include "tools/levels/form/write_summary.h"

#include <cstdio>

namespace levels_tool {

namespace {

constexpr std::int64_t KIB = 1024;
constexpr std::int64_t MIB = 1024 * KIB;

// One decimal, left out when it is 0.
std::string inUnits(std::int64_t bytes, std::int64_t unit, const char* name) {
  // Adding half a unit rounds to the nearest tenth: 1536 bytes in KiB give (15360 + 512) / 1024 =
  // 15, shown as "1.5 KiB".
  const std::int64_t tenths = (bytes * 10 + unit / 2) / unit;
  char text[32];
  if (tenths % 10 == 0) {
    std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(tenths / 10), name);
  } else {
    std::snprintf(text, sizeof text, "%lld.%lld %s", static_cast<long long>(tenths / 10),
                  static_cast<long long>(tenths % 10), name);
  }
  return text;
}

std::string bytesExactly(std::int64_t bytes) { return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"); }

}  // namespace

std::string byteSize(std::int64_t bytes) {
  if (bytes < KIB) return bytesExactly(bytes);
  // The unit is chosen before rounding, so 1048575 bytes read "1024 KiB".
  if (bytes < MIB) return inUnits(bytes, KIB, "KiB");
  return inUnits(bytes, MIB, "MiB");
}

std::string levelCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " level" : " levels"); }

std::string summaryLine(const WriteSummary& summary) {
  std::string counts;
  if (summary.changed > 0) counts = std::to_string(summary.changed) + " changed";
  if (summary.added > 0) counts += (counts.empty() ? "" : ", ") + std::to_string(summary.added) + " new";
  if (counts.empty()) counts = "nothing changed";
  // A file that existed and did not grow gets no word about its size.
  if (summary.created) {
    counts += "; the file was created, " + byteSize(summary.newSize);
  } else if (summary.newSize > summary.oldSize) {
    std::string from = byteSize(summary.oldSize);
    std::string to = byteSize(summary.newSize);
    // A growth too small to show in the unit is told in bytes.
    if (from == to) {
      // From 10485760 to 10485849 bytes both sizes would read "10 MiB", so the exact counts take
      // their place.
      from = bytesExactly(summary.oldSize);
      to = bytesExactly(summary.newSize);
    }
    counts += "; the file grew from " + from + " to " + to;
  }
  return summary.done + " (" + counts + ")";
}

}  // namespace levels_tool
