#pragma once
// A level's record told apart from others by 128 bits of it, so that a
// merge compares levels at different places of three whole files without
// holding their records: two records of equal fingerprints are taken as
// equal, as git takes two contents of equal hashes.
#include <cstdint>
#include <span>

namespace levels_tool {

struct Fingerprint {
  std::uint64_t high = 0;
  // Its lowest bit says the record is empty (all 89 bytes 0: flag 0, no
  // cell set), so that a fingerprint takes 16 bytes of the three files'
  // hundreds of thousands.
  std::uint64_t low = 1;

  bool empty() const { return (low & 1) != 0; }
  friend bool operator==(const Fingerprint& a, const Fingerprint& b) = default;
  friend bool operator<(const Fingerprint& a, const Fingerprint& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// Of a record's bytes as far as the file holds them, the rest read as 0.
Fingerprint fingerprintOf(std::span<const std::uint8_t> bytes);

}  // namespace levels_tool
