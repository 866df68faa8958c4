/*
 * Builds, as strings, the pieces of a document that a person then edits by hand: a head, a block
 * for a conflicting level, and notes on bytes and length. The notes start with '#', while the
 * marker lines do not, so conflictMarkerFault() can report one that is left in. Each piece ends in
 * a newline, so they can be joined as they are.
 */
#include "tools/levels/form/conflict_document.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "tools/levels/form/level_document.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/outside_bytes.h"

namespace levels_tool {

namespace {

constexpr std::string_view OURS_MARKER = "<<<<<<< ours\n";
constexpr std::string_view BASE_MARKER = "||||||| base\n";
constexpr std::string_view THEIRS_START = "=======\n";
constexpr std::string_view THEIRS_MARKER = ">>>>>>> theirs\n";

std::string hexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t byte : bytes) {
    // A space, two digits and the terminating zero.
    char two[4];
    std::snprintf(two, sizeof two, " %02x", byte);
    text += two;
  }
  return text;
}

}  // namespace

std::string conflictDocumentHead(std::string_view dataFile, std::string_view document) {
  return std::string(CONFLICT_DOCUMENT_START) + std::string(dataFile) +
         "\n"
         "# The merged file holds ours's version of each. For each level below keep\n"
         "# one of its three versions, delete the other two and the marker lines,\n"
         "# then: gravlin-levels -f " +
         std::string(dataFile) + " import " + std::string(document) + "\n";
}

std::string conflictBlock(int level, std::string_view note, const LevelRecord& ours, const LevelRecord& base,
                          const LevelRecord& theirs) {
  std::string block;
  if (!note.empty()) block += "# " + std::string(note) + "\n";
  block += std::string(LEVEL_WORD) + " " + std::to_string(level) + "\n";
  block += OURS_MARKER;
  // The next marker is appended straight after this text, so the text has to end in a newline for
  // the marker to begin a line of its own.
  block += levelText(ours);
  block += BASE_MARKER;
  block += levelText(base);
  block += THEIRS_START;
  block += levelText(theirs);
  block += THEIRS_MARKER;
  return block;
}

std::string byteConflictLines(std::int64_t offset, std::span<const std::uint8_t> ours,
                              std::span<const std::uint8_t> base, std::span<const std::uint8_t> theirs) {
  // Inclusive: 3 bytes from 10 on are told as 10..12, a single byte as 10 alone.
  const std::int64_t last = offset + static_cast<std::int64_t>(ours.size()) - 1;
  std::string text = "# bytes " + std::to_string(offset) + (last > offset ? ".." + std::to_string(last) : "") +
                     " outside the levels, changed on both sides; the merged file holds ours's\n";
  // The names are padded to one width so that the bytes of the three sides line up under each
  // other.
  const std::array<std::pair<std::string_view, std::span<const std::uint8_t>>, 3> sides = {
      {{"ours  ", ours}, {"base  ", base}, {"theirs", theirs}}};
  for (std::size_t from = 0; from < ours.size(); from += BYTES_A_LINE) {
    // The last group may be short: 20 bytes from 100 on give a group of 16 at 100 and one of 4 at
    // 116. The count comes from ours alone, so base and theirs must be at least as long.
    const std::size_t count = std::min(BYTES_A_LINE, ours.size() - from);
    for (const auto& [name, bytes] : sides) {
      text += "# " + std::string(name) + " " + std::to_string(offset + static_cast<std::int64_t>(from)) + ":" +
              hexBytes(bytes.subspan(from, count)) + "\n";
    }
  }
  return text;
}

std::string lengthConflictLine(std::int64_t ours, std::int64_t base, std::int64_t theirs) {
  return "# the file's length, changed on both sides: ours " + std::to_string(ours) + " bytes, base " +
         std::to_string(base) + ", theirs " + std::to_string(theirs) + "; the merged file has ours's\n";
}

}  // namespace levels_tool
