// A fingerprint stands for a record's bytes in a merge: equal bytes give
// equal prints, a difference anywhere in the 89 bytes a different one, and
// only an all-zero record is empty.
#include "tools/levels/form/record_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "levels/record/record_layout.h"

namespace {

using levels_tool::Fingerprint;
using levels_tool::fingerprintOf;

// As 37 is odd, the 89 values all differ modulo 256, and none of them is zero. A byte that is
// dropped or read from the wrong place therefore changes the content.
std::vector<std::uint8_t> sample() {
  std::vector<std::uint8_t> bytes(RECORD_BYTES);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

// Every single-bit change is compared with the untouched record and with all the other changes:
// 713 prints for 712 bits, no two alike.
TEST(RecordFingerprint, EveryBitOfTheRecordCounts) {
  const std::vector<std::uint8_t> record = sample();
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen{{fingerprintOf(record).high, fingerprintOf(record).low}};
  for (std::size_t bit = 0; bit < RECORD_BYTES * 8; ++bit) {
    std::vector<std::uint8_t> flipped = record;
    // Bit 13, for example, is bit 5 of byte 1.
    flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    const Fingerprint print = fingerprintOf(flipped);
    // The insert reports false when the same pair is already in the set, which means two records
    // share a print.
    EXPECT_TRUE(seen.insert({print.high, print.low}).second) << "bit " << bit;
  }
}

TEST(RecordFingerprint, BytesPastTheEndReadAsZero) {
  std::vector<std::uint8_t> record = sample();
  // The lengths take in both edges: nothing held at all, and one byte short of a whole record.
  for (std::size_t kept : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{88}}) {
    std::vector<std::uint8_t> whole(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kept));
    whole.resize(RECORD_BYTES, 0);
    const std::vector<std::uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kept));
    EXPECT_EQ(fingerprintOf(cut), fingerprintOf(whole)) << kept << " bytes held";
  }
  // Bytes beyond a record's 89 are not its own.
  std::vector<std::uint8_t> longer = record;
  // The extra bytes are 0xFF rather than zero, so reading past the record would show in the print.
  longer.resize(RECORD_BYTES + 3, 0xFF);
  EXPECT_EQ(fingerprintOf(longer), fingerprintOf(record));
}

// Besides the zero records, a lone 1 is tried in the first two and last two bytes, where a loop
// that reads the record in larger steps would most easily miss one.
TEST(RecordFingerprint, OnlyAnAllZeroRecordIsEmpty) {
  EXPECT_TRUE(fingerprintOf({}).empty());
  EXPECT_TRUE(fingerprintOf(std::vector<std::uint8_t>(RECORD_BYTES, 0)).empty());
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{87}, std::size_t{88}}) {
    std::vector<std::uint8_t> one(RECORD_BYTES, 0);
    one[at] = 1;
    EXPECT_FALSE(fingerprintOf(one).empty()) << "byte " << at;
  }
}

}  // namespace
