#pragma once
// The document a merge leaves where both sides changed the same things:
// each conflicting level a `level N` line and git's markers around its
// three versions in the text form, so that deleting the markers and two of
// the versions leaves a document import reads; conflicting bytes outside
// the levels, and the file's length, as comment lines that import passes
// over and that say what each side holds.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "levels/record/record_layout.h"

namespace levels_tool {

// The document's first line starts so; a merge removes a document only
// when it does.
inline constexpr std::string_view CONFLICT_DOCUMENT_START = "# gravlin-levels merge: conflicts in ";

// The comment lines that open the document: what it is and how it is
// resolved (`import` of it into `dataFile`).
std::string conflictDocumentHead(std::string_view dataFile, std::string_view document);

// One conflicting level: an optional comment line (`note`, without '#'),
// the level line, and the three versions between the markers.
std::string conflictBlock(int level, std::string_view note, const LevelRecord& ours, const LevelRecord& base,
                          const LevelRecord& theirs);

// Bytes from `offset` on that both sides changed: the merged file holds
// ours's. Sixteen bytes a line, in hexadecimal.
std::string byteConflictLines(std::int64_t offset, std::span<const std::uint8_t> ours,
                              std::span<const std::uint8_t> base, std::span<const std::uint8_t> theirs);

// The lengths the sides gave the file; the merged file has ours's.
std::string lengthConflictLine(std::int64_t ours, std::int64_t base, std::int64_t theirs);

}  // namespace levels_tool
