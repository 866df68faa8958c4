/*
 * Holds the bytes of a data file that belong to no level's record, and turns them into comment
 * lines and back. placeOf() sorts every offset into head, gap, tail or record, and both storing
 * and checking rest on it. Head and gaps are kept in full, while the tail, which has no fixed end,
 * is a map of the 16-byte lines that are not all zero. For reading, readByteLines() searches a
 * text for likely lines, isByteLine() confirms them, readByteLine() checks each byte, and only a
 * line without fault is stored.
 */
#include "tools/levels/form/outside_bytes.h"

#include <algorithm>

namespace levels_tool {

namespace {

constexpr std::string_view BYTES_WORD = "# bytes";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Lower case as written out; hexValue() folds capitals to it, so reading takes either.
constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
// Offsets of more digits lie past any file this program reads.
constexpr std::size_t MOST_OFFSET_DIGITS = 15;

// The first byte of the gap after each record, counted from level -76's.
std::int64_t gapStart(std::size_t gap) {
  return HEAD_BYTES + std::int64_t{LEVEL_STRIDE} * static_cast<std::int64_t>(gap) + static_cast<std::int64_t>(RECORD_BYTES);
}

// Where an offset lies: in the head, in the gap after a record (its index
// among the gaps' bytes), past the last record, or in a level's record.
struct Place {
  enum Kind { Head, Gap, Tail, Record } kind;
  std::size_t index = 0;  // into the head or the gaps' bytes
  int level = 0;          // of the record or the gap
};

// The offset must not be negative, as it would become a huge index into the head. Offset 90 is the
// head's last byte and 91 the first of level -76's record. The third byte of the gap after level
// -75, record 1, gets index 1 * 3 + 2 = 5 among the gaps' bytes.
Place placeOf(std::int64_t offset) {
  if (offset < HEAD_BYTES) return {Place::Head, static_cast<std::size_t>(offset)};
  if (offset >= TAIL_START) return {Place::Tail};
  const std::int64_t from = offset - HEAD_BYTES;
  const auto record = static_cast<std::size_t>(from / LEVEL_STRIDE);
  const auto inside = static_cast<std::size_t>(from % LEVEL_STRIDE);
  const int level = LOWEST_LEVEL + static_cast<int>(record);
  if (inside < RECORD_BYTES) return {Place::Record, 0, level};
  return {Place::Gap, record * GAP_BYTES + inside - RECORD_BYTES, level};
}

// Rounds down to a line's start, counted from TAIL_START and not from the file's: TAIL_START + 20
// belongs to the line at TAIL_START + 16.
std::int64_t tailLine(std::int64_t offset) {
  return offset - (offset - TAIL_START) % static_cast<std::int64_t>(BYTES_A_LINE);
}

int hexValue(char c) {
  if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  const std::size_t at = HEX_DIGITS.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

// The sign is tested first because placeOf() takes no negative offset.
bool liesOutsideRecords(std::int64_t offset) { return offset >= 0 && placeOf(offset).kind != Place::Record; }

std::string byteLine(const ByteRun& run) {
  std::string line = std::string(BYTES_WORD) + " " + std::to_string(run.offset) + ":";
  for (const std::uint8_t byte : run.bytes) {
    line += ' ';
    line += HEX_DIGITS[byte >> 4];
    line += HEX_DIGITS[byte & 0xF];
  }
  return line + "\n";
}

// Three bytes for each of the 100076 levels, 300228 in all, zero until set, in the order placeOf()
// numbers them.
OutsideBytes::OutsideBytes() : gaps_(static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1) * GAP_BYTES, 0) {}

// Each byte is placed on its own, so one run may cross from a gap into the tail. A byte inside a
// record matches none of the cases and is dropped.
void OutsideBytes::set(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    const Place place = placeOf(offset);
    if (place.kind == Place::Head) head_[place.index] = byte;
    if (place.kind == Place::Gap) gaps_[place.index] = byte;
    if (place.kind == Place::Tail) {
      const std::int64_t line = tailLine(offset);
      // Makes a line of zeros when there is none yet. Setting a zero there therefore adds a line
      // for a moment, and the test below takes it out again.
      auto& held = tail_[line];
      held[static_cast<std::size_t>(offset - line)] = byte;
      // Only lines that are not all zero are kept, so that equal bytes make
      // equal maps.
      if (std::all_of(held.begin(), held.end(), [](std::uint8_t b) { return b == 0; })) tail_.erase(line);
    }
    ++offset;
  }
}

std::uint8_t OutsideBytes::at(std::int64_t offset) const {
  const Place place = placeOf(offset);
  switch (place.kind) {
    case Place::Head:
      return head_[place.index];
    case Place::Gap:
      return gaps_[place.index];
    case Place::Tail: {
      const auto line = tail_.find(tailLine(offset));
      // A line that is not in the map is all zero, so its bytes read as 0 without being stored.
      return line == tail_.end() ? 0 : line->second[static_cast<std::size_t>(offset - line->first)];
    }
    case Place::Record:
      break;
  }
  return 0;
}

std::vector<ByteRun> OutsideBytes::lines() const {
  std::vector<ByteRun> runs;
  // The 91 bytes make five lines of 16 and a last one of 11, which the minimum cuts short.
  for (std::size_t at = 0; at < head_.size(); at += BYTES_A_LINE) {
    const std::size_t end = std::min(head_.size(), at + BYTES_A_LINE);
    runs.push_back({static_cast<std::int64_t>(at), {head_.begin() + at, head_.begin() + end}});
  }
  for (std::size_t gap = 0; gap * GAP_BYTES < gaps_.size(); ++gap) {
    const auto first = gaps_.begin() + static_cast<std::ptrdiff_t>(gap * GAP_BYTES);
    if (std::all_of(first, first + GAP_BYTES, [](std::uint8_t b) { return b == 0; })) continue;
    runs.push_back({gapStart(gap), {first, first + GAP_BYTES}});
  }
  // The map is sorted by offset and the tail lies behind the last gap, so the runs come out in
  // rising order without a sort.
  for (const auto& [offset, bytes] : tail_) runs.push_back({offset, {bytes.begin(), bytes.end()}});
  return runs;
}

std::int64_t OutsideBytes::differingBytes(const OutsideBytes& other) const {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < head_.size(); ++i) count += head_[i] != other.head_[i];
  for (std::size_t i = 0; i < gaps_.size(); ++i) count += gaps_[i] != other.gaps_[i];
  // Used as a set of line offsets: a line held by both sides is compared once, and one held by a
  // single side is compared with the zeros at() gives for the other.
  std::map<std::int64_t, bool> lines;
  for (const auto* side : {&tail_, &other.tail_}) {
    for (const auto& entry : *side) lines.emplace(entry.first, true);
  }
  for (const auto& entry : lines) {
    for (std::int64_t offset = entry.first; offset < entry.first + static_cast<std::int64_t>(BYTES_A_LINE); ++offset) {
      count += at(offset) != other.at(offset);
    }
  }
  return count;
}

std::string outsideText(const OutsideBytes& bytes) {
  std::string text;
  for (const ByteRun& run : bytes.lines()) text += byteLine(run);
  return text;
}

bool isByteLine(std::string_view content) {
  if (!content.starts_with(BYTES_WORD)) return false;
  content.remove_prefix(BYTES_WORD.size());
  if (content.empty() || !isBlank(content.front())) return false;
  while (!content.empty() && isBlank(content.front())) content.remove_prefix(1);
  const std::size_t digits = content.find_first_not_of("0123456789");
  // At least one digit, with the colon right behind the last. '# bytes 12 :' or '# bytes: 3' stays
  // an ordinary comment and is no fault.
  return digits != 0 && digits != std::string_view::npos && content[digits] == ':';
}

// The line must have passed isByteLine(), which makes sure that the digits and the colon searched
// for here exist.
ByteLineReading readByteLine(const TextLine& line) {
  ByteLineReading reading;
  const std::string_view content = line.content;
  // Turns a 0-based index into a 1-based column. Everything before a faulty place has been read as
  // ASCII, so bytes and characters count the same.
  const auto fault = [&reading, &line](std::size_t at, std::string what) {
    reading.fault = TextFault{line.number, static_cast<int>(at) + 1, std::move(what)};
    return reading;
  };
  std::size_t at = content.find_first_not_of(" \t", BYTES_WORD.size());
  const std::size_t colon = content.find(':', at);
  const std::string_view digits = content.substr(at, colon - at);
  if (digits.size() > MOST_OFFSET_DIGITS) return fault(at, "'" + std::string(digits) + "' is not an offset in a file");
  for (const char digit : digits) reading.run.offset = reading.run.offset * 10 + (digit - '0');
  at = colon + 1;
  while (at < content.size()) {
    const std::size_t start = content.find_first_not_of(" \t", at);
    // Fails only right after the colon, as in '7264:00'; later rounds begin at the blank that
    // ended the byte before.
    if (start == at) return fault(at, "the bytes stand apart by blanks");
    const std::size_t end = std::min(content.size(), content.find_first_of(" \t", start));
    const std::string_view token = content.substr(start, end - start);
    const int high = token.size() == 2 ? hexValue(token[0]) : -1;
    const int low = token.size() == 2 ? hexValue(token[1]) : -1;
    if (high < 0 || low < 0) return fault(start, "'" + std::string(token) + "' is not a byte (two hexadecimal digits)");
    if (reading.run.bytes.size() == BYTES_A_LINE) {
      return fault(start, "a line holds at most " + std::to_string(BYTES_A_LINE) + " bytes");
    }
    // Every byte is placed, not just the first, since a run can start outside the records and grow
    // into one: in '# bytes 90: 00 00' the second byte is at 91, in level -76's record.
    const std::int64_t offset = reading.run.offset + static_cast<std::int64_t>(reading.run.bytes.size());
    if (const Place place = placeOf(offset); place.kind == Place::Record) {
      return fault(start, "byte " + std::to_string(offset) + " lies in level " + std::to_string(place.level) +
                              "'s record, not outside the records");
    }
    reading.run.bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    at = end;
  }
  if (reading.run.bytes.empty()) return fault(content.size(), "no bytes follow the offset");
  return reading;
}

void readByteLines(std::string_view text, OutsideReading& into, int firstLine) {
  if (firstLine == 1 && text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  int number = firstLine;
  std::size_t counted = 0;  // line feeds counted up to here
  for (std::size_t start = 0; start < text.size();) {
    const bool lineStart = start == 0 || text[start - 1] == '\n';
    if (!lineStart || !text.substr(start).starts_with(BYTES_WORD)) {
      // Jumps to the next line that starts with '#', leaving out all lines between. The search
      // begins at or after start and lands one past the line feed, so every round moves forward.
      const std::size_t next = text.find("\n#", start);
      if (next == std::string_view::npos) break;
      start = next + 1;
      continue;
    }
    // Counts only the line feeds since the last line looked at, so each is counted once however
    // many byte lines there are. With firstLine 1, a line behind 24 line feeds is number 25.
    number += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                          text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    counted = start;
    const std::size_t end = text.find('\n', start);
    const TextLine line = lineOf(text.substr(start, end == std::string_view::npos ? end : end - start), number);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!isByteLine(line.content)) continue;
    const ByteLineReading reading = readByteLine(line);
    // A faulty line stores none of its bytes, and reading goes on so that later faults are found
    // too.
    if (reading.fault) {
      into.faults.push_back(*reading.fault);
      continue;
    }
    // Made at the first good line, so a text without one leaves bytes unset, which differs from
    // bytes that are all zero.
    if (!into.bytes) into.bytes.emplace();
    into.bytes->set(reading.run.offset, reading.run.bytes);
  }
}

}  // namespace levels_tool
