#include "tools/levels/store/change_put_back.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "files/positioned_io.h"
#include "files/room.h"
#include "tools/levels/form/level_number.h"
#include "tools/levels/store/levels_failure.h"

namespace levels_tool {

namespace {

constexpr auto RECORD_LENGTH = static_cast<off_t>(RECORD_BYTES);
// Past the old end the file is looked at this much at a time, on the stack.
constexpr std::size_t LOOK_PIECE = 64 * 1024;

// Neighbouring records are read and written this many at a time, on the
// stack.
constexpr std::size_t CHUNK_RECORDS = 512;
constexpr std::size_t CHUNK_BYTES = CHUNK_RECORDS * LEVEL_STRIDE;

off_t offsetOf(int level) { return static_cast<off_t>(recordOffset(level)); }

std::span<const std::uint8_t> readInto(int descriptor, const std::string& path, std::span<std::uint8_t> bytes,
                                       off_t from) {
  std::fill(bytes.begin(), bytes.end(), 0);  // past the end of the file, 0
  const files::Transfer read = files::readAt(descriptor, bytes.data(), bytes.size(), from);
  if (read.error != 0) throw Failure(path + ": cannot read: " + systemText(read.error));
  return bytes;
}

// Whether each byte is the record's old or its new one.
bool ownBytes(std::span<const std::uint8_t> now, const JournalRecord& record) {
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != record.before[i] && now[i] != record.after[i]) return false;
  }
  return true;
}

bool ownRecord(int descriptor, const std::string& path, const JournalRecord& record) {
  std::array<std::uint8_t, RECORD_BYTES> bytes;
  return ownBytes(readInto(descriptor, path, bytes, offsetOf(record.level)), record);
}

// Whether every byte from the old end to the end of the file is zero or a
// byte of one of the change's own records as it wrote it.
bool onlyOwnPastOldEnd(int descriptor, const std::string& path, const ChangeJournal& journal, off_t oldSize,
                       off_t fileEnd) {
  std::array<std::uint8_t, LOOK_PIECE> piece;
  std::size_t next = 0;  // the first record that may reach into the piece
  for (off_t from = oldSize; from < fileEnd; from += static_cast<off_t>(piece.size())) {
    const auto length = std::min<off_t>(static_cast<off_t>(piece.size()), fileEnd - from);
    readInto(descriptor, path, std::span(piece).first(static_cast<std::size_t>(length)), from);
    while (next < journal.size() && offsetOf(journal.record(next).level) + RECORD_LENGTH <= from) ++next;
    for (std::size_t i = next; i < journal.size(); ++i) {
      const JournalRecord record = journal.record(i);
      const off_t at = offsetOf(record.level);
      if (at >= from + length) break;
      const bool inside = at >= from && at + RECORD_LENGTH <= from + length;
      const bool own = inside ? ownBytes(std::span(piece).subspan(static_cast<std::size_t>(at - from), RECORD_BYTES),
                                         record)
                              : ownRecord(descriptor, path, record);
      if (!own) continue;
      for (off_t byte = std::max(at, from); byte < std::min(at + RECORD_LENGTH, from + length); ++byte) {
        auto& seen = piece[static_cast<std::size_t>(byte - from)];
        if (seen == record.after[static_cast<std::size_t>(byte - at)]) seen = 0;
      }
    }
    if (!std::all_of(piece.begin(), piece.begin() + length, [](std::uint8_t byte) { return byte == 0; })) return false;
  }
  return true;
}

}  // namespace

PutBack putBackChange(int descriptor, const std::string& path, const ChangeJournal& journal, bool mayCut) {
  PutBack done;
  const off_t oldSize = journal.identity().oldSize;
  struct stat now {};
  if (::fstat(descriptor, &now) != 0) throw Failure(path + ": cannot read: " + systemText(errno));
  // The old length first, which frees what the change added; then the
  // bytes its records had. They need no room the file does not have, so a
  // full disk cannot stop them.
  if (now.st_size > oldSize && mayCut && onlyOwnPastOldEnd(descriptor, path, journal, oldSize, now.st_size)) {
    if (const int error = files::setFileLength(descriptor, oldSize); error != 0) {
      throw Failure(path + ": cannot cut back to " + std::to_string(oldSize) + " bytes: " + systemText(error));
    }
    done.backToOldLength = true;
  }
  // Nothing is written past this: what lies past the old end reads as the
  // zeros it was.
  const off_t fileEnd = done.backToOldLength ? oldSize : std::max<off_t>(now.st_size, oldSize);
  std::array<std::uint8_t, CHUNK_BYTES> chunk;
  for (std::size_t first = 0; first < journal.size();) {
    // Neighbouring records, read, put back and written as one span.
    const std::size_t last =
        neighbourRunEnd(first, journal.size(), [&journal](std::size_t i) { return journal.record(i).level; },
                        CHUNK_RECORDS) - 1;
    const off_t from = offsetOf(journal.record(first).level);
    const off_t to = std::min(offsetOf(journal.record(last).level) + RECORD_LENGTH, fileEnd);
    const std::span<std::uint8_t> span = std::span(chunk).first(
        static_cast<std::size_t>(offsetOf(journal.record(last).level) + RECORD_LENGTH - from));
    readInto(descriptor, path, span, from);
    bool changed = false;
    for (std::size_t i = first; i <= last; ++i) {
      const JournalRecord record = journal.record(i);
      const std::span<std::uint8_t> bytes = span.subspan(static_cast<std::size_t>(offsetOf(record.level) - from),
                                                         RECORD_BYTES);
      if (!ownBytes(bytes, record)) {
        done.foreign.push_back(record.level);
        continue;
      }
      ++done.own;
      if (!std::equal(bytes.begin(), bytes.end(), record.before.begin())) {
        std::copy(record.before.begin(), record.before.end(), bytes.begin());
        changed = true;
      }
    }
    if (changed && to > from) {
      const files::Transfer written = files::writeAt(descriptor, span.data(), static_cast<std::size_t>(to - from), from);
      if (written.error != 0) {
        throw Failure(path + ": cannot write level " + std::to_string(journal.record(first).level) + ": " +
                      systemText(written.error));
      }
    }
    first = last + 1;
  }
  return done;
}

}  // namespace levels_tool
