#pragma once
// The bytes of a data file that lie in no level's record (of levels -76 to
// 99999): the 91 before level -76's record, the 3 after each record, and
// any past the 3 after level 99999's. As text, each line of them is a
// comment, which import passes over and diff reads:
//
//   # bytes 7264: 00 00 01
//
// the offset of its first byte in decimal, then its bytes in two hexadecimal
// digits each. The first 91 bytes go in lines of 16, always; the 3 after a
// record in one line when they are not all zero; those past the last
// record in lines of 16 from its end, each that is not all zero. Bytes at
// or beyond the end of a file count as 0, as in a record.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "levels/record/record_layout.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/form/level_text.h"
#include "tools/levels/form/text_lines.h"

namespace levels_tool {

// Before level -76's record.
inline constexpr std::int64_t HEAD_BYTES = 91;
// After each record, up to the next.
inline constexpr std::size_t GAP_BYTES = LEVEL_STRIDE - RECORD_BYTES;
// Where the bytes past the last record begin: after level 99999's gap.
inline constexpr std::int64_t TAIL_START =
    HEAD_BYTES + std::int64_t{LEVEL_STRIDE} * (HIGHEST_LEVEL - LOWEST_LEVEL + 1);
// The most bytes a line holds.
inline constexpr std::size_t BYTES_A_LINE = 16;

// Whether the byte at the offset lies in no level's record.
bool liesOutsideRecords(std::int64_t offset);

// Bytes at an offset, as one line shows them.
struct ByteRun {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const ByteRun&, const ByteRun&) = default;
};

// "# bytes 7264: 00 00 01\n".
std::string byteLine(const ByteRun& run);

class OutsideBytes {
 public:
  OutsideBytes();

  // The bytes from `offset` on; each must lie outside the records.
  void set(std::int64_t offset, std::span<const std::uint8_t> bytes);
  std::uint8_t at(std::int64_t offset) const;

  // The runs as the text shows them, in the order of their offsets.
  std::vector<ByteRun> lines() const;
  // How many bytes differ from the other's.
  std::int64_t differingBytes(const OutsideBytes& other) const;

  friend bool operator==(const OutsideBytes&, const OutsideBytes&) = default;

 private:
  std::array<std::uint8_t, HEAD_BYTES> head_{};
  std::vector<std::uint8_t> gaps_;  // every record's 3, from level -76's
  // Past the last record: the lines of 16 that are not all zero, by their
  // offset.
  std::map<std::int64_t, std::array<std::uint8_t, BYTES_A_LINE>> tail_;
};

// Every line of byteLine(), in the order of lines().
std::string outsideText(const OutsideBytes& bytes);

// A line that starts "# bytes " and a decimal offset followed by ':' is a
// byte line: what follows must be its bytes, or it is a fault. Any other
// comment is not one.
bool isByteLine(std::string_view content);
// The line's run, or where it is wrong.
struct ByteLineReading {
  ByteRun run;
  std::optional<TextFault> fault;
};
ByteLineReading readByteLine(const TextLine& line);

struct OutsideReading {
  // Once a byte line is read; the bytes no line names are 0.
  std::optional<OutsideBytes> bytes;
  std::vector<TextFault> faults;  // of each faulty byte line
};
// Adds the byte lines of a text, or of a part of one in whole lines whose
// first is line `firstLine`. Only the lines that may be byte lines are
// looked at, so the rest costs a search.
void readByteLines(std::string_view text, OutsideReading& into, int firstLine = 1);

}  // namespace levels_tool
