/*
 * Builds and reads the journal in one flat byte vector, with no decoded copy beside it. A writer
 * constructs it, adds the records and calls seal() last, which fills in the count and checksum. In
 * the other direction read() hands out a journal only once its size, mark, count, checksum and
 * level order have passed.
 */
#include "tools/levels/store/change_journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tools/levels/form/level_number.h"

namespace levels_tool {

namespace {

// The header: a mark, then its fields, little-endian, eight bytes each.
constexpr std::string_view MARK = "GRAVJRN1";
constexpr std::size_t DEVICE = 8;
constexpr std::size_t INODE = 16;
constexpr std::size_t OLD_SIZE = 24;
constexpr std::size_t CREATED = 32;
constexpr std::size_t COUNT = 40;
constexpr std::size_t CHECKSUM = 48;
constexpr std::size_t HEADER = 56;
// A record: its level (four bytes), its 89 bytes before and after.
constexpr std::size_t RECORD = 4 + 2 * RECORD_BYTES;

void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t get(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
  return value;
}

// Eight bytes at a time, each word mixed into all of the sum, so that a
// word missing, moved or changed anywhere shows: the checksum field counts
// as 0.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
  // The size seeds the sum because a short last word is padded with zeros: zeros added to the end
  // within that word would otherwise go unseen.
  std::uint64_t sum = 0x9E3779B97F4A7C15ull ^ bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    if (at != CHECKSUM) std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
    // Multiplying carries a difference only towards the high bits; the shift below brings it back
    // to the low ones.
    sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
    sum ^= sum >> 32;
  }
  return sum;
}

}  // namespace

ChangeJournal::ChangeJournal(const JournalIdentity& identity, std::size_t records) {
  // With this room reserved, up to `records` calls of add() need no new allocation.
  bytes_.reserve(HEADER + records * RECORD);
  bytes_.assign(HEADER, 0);
  std::copy(MARK.begin(), MARK.end(), bytes_.begin());
  put(bytes_, DEVICE, identity.device);
  put(bytes_, INODE, identity.inode);
  put(bytes_, OLD_SIZE, static_cast<std::uint64_t>(identity.oldSize));
  put(bytes_, CREATED, identity.created ? 1 : 0);
}

void ChangeJournal::add(int level, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
  const std::size_t at = bytes_.size();
  // The new record starts as zeros, so a shorter span leaves its tail 0; a longer one is cut to 89
  // bytes.
  bytes_.resize(at + RECORD, 0);
  const auto number = static_cast<std::uint32_t>(level);
  for (std::size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(number >> (8 * i));
  std::copy_n(before.begin(), std::min(before.size(), RECORD_BYTES), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4));
  std::copy_n(after.begin(), std::min(after.size(), RECORD_BYTES),
              bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4 + RECORD_BYTES));
}

std::span<const std::uint8_t> ChangeJournal::seal() {
  put(bytes_, COUNT, (bytes_.size() - HEADER) / RECORD);
  // Last, since the sum covers the count as well; a record added later needs a new seal().
  put(bytes_, CHECKSUM, checksum(bytes_));
  return bytes_;
}

std::size_t ChangeJournal::largest() {
  return HEADER + static_cast<std::size_t>(HIGHEST_LEVEL - LOWEST_LEVEL + 1) * RECORD;
}

std::optional<ChangeJournal> ChangeJournal::read(std::vector<std::uint8_t> bytes) {
  // Tested first: the reads below need a whole header, and a smaller size would wrap in size -
  // HEADER.
  if (bytes.size() < HEADER || bytes.size() > largest()) return std::nullopt;
  if (!std::equal(MARK.begin(), MARK.end(), bytes.begin())) return std::nullopt;
  // The remainder counts too: 200 bytes after the header hold one record of 182 by division, yet
  // 18 bytes are left over.
  if (get(bytes, COUNT) != (bytes.size() - HEADER) / RECORD || (bytes.size() - HEADER) % RECORD != 0) {
    return std::nullopt;
  }
  if (get(bytes, CHECKSUM) != checksum(bytes)) return std::nullopt;
  ChangeJournal journal(std::move(bytes));
  // Levels must rise strictly, so one listed twice is refused as well.
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const int level = journal.record(i).level;
    if (level < LOWEST_LEVEL || level > HIGHEST_LEVEL || (i > 0 && level <= journal.record(i - 1).level)) {
      return std::nullopt;
    }
  }
  return journal;
}

JournalIdentity ChangeJournal::identity() const {
  return {get(bytes_, DEVICE), get(bytes_, INODE), static_cast<std::int64_t>(get(bytes_, OLD_SIZE)),
          get(bytes_, CREATED) != 0};
}

std::size_t ChangeJournal::size() const { return (bytes_.size() - HEADER) / RECORD; }

// Record 2 starts at 56 + 2 * 182 = 420. The index must be below size(), and the spans point into
// bytes_, so they last only as long as that storage does.
JournalRecord ChangeJournal::record(std::size_t index) const {
  const std::uint8_t* at = bytes_.data() + HEADER + index * RECORD;
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4; ++i) number |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return {static_cast<int>(number), std::span<const std::uint8_t, RECORD_BYTES>(at + 4, RECORD_BYTES),
          std::span<const std::uint8_t, RECORD_BYTES>(at + 4 + RECORD_BYTES, RECORD_BYTES)};
}

}  // namespace levels_tool
