#pragma once
// The rollback journal of a change of several records, as its bytes: what
// identifies the data file (device and inode), its length before the
// change and whether the change created it, then for each record the
// change writes, lowest level first, its bytes before (past the old end as
// 0) and after; a checksum of all of it closes the header. A journal cut
// short, or one that fails its checksum, was never acted on.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "levels/record/record_layout.h"

namespace levels_tool {

struct JournalIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t oldSize = 0;
  bool created = false;
  friend bool operator==(const JournalIdentity&, const JournalIdentity&) = default;
};

struct JournalRecord {
  int level = 0;
  std::span<const std::uint8_t, RECORD_BYTES> before;
  std::span<const std::uint8_t, RECORD_BYTES> after;
};

class ChangeJournal {
 public:
  // An empty journal, room kept for `records` records. Throws std::bad_alloc.
  ChangeJournal(const JournalIdentity& identity, std::size_t records);
  // A record's bytes, each fewer than 89 padded with zeros; in rising level
  // order.
  void add(int level, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);
  // The journal's bytes as they go to the file, checksum in place.
  std::span<const std::uint8_t> seal();

  // A journal read back: nothing when it is cut short, longer than any
  // journal, or fails its checksum.
  static std::optional<ChangeJournal> read(std::vector<std::uint8_t> bytes);
  // The most bytes a journal of every level holds.
  static std::size_t largest();

  JournalIdentity identity() const;
  std::size_t size() const;
  JournalRecord record(std::size_t index) const;

 private:
  explicit ChangeJournal(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<std::uint8_t> bytes_;
};

}  // namespace levels_tool
