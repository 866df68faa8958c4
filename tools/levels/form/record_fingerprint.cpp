#include "tools/levels/form/record_fingerprint.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "levels/record/record_layout.h"

namespace levels_tool {

namespace {

constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

Fingerprint fingerprintOf(std::span<const std::uint8_t> bytes) {
  // Whole 8-byte words: 89 bytes padded with zeros to 96.
  std::array<std::uint8_t, 96> padded{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), RECORD_BYTES), padded.begin());
  // Two lanes of different constants, each word taken into both; every
  // three files' merge takes some 300,000 of these.
  std::uint64_t high = 0x243F6A8885A308D3u;
  std::uint64_t low = 0x13198A2E03707344u;
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < padded.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, padded.data() + i, 8);
    any |= word;
    high = (high ^ word) * 0x9E3779B97F4A7C15u;
    high ^= high >> 32;
    low = (low + word) * 0xC2B2AE3D27D4EB4Fu;
    low ^= low >> 29;
  }
  Fingerprint print;
  print.empty = any == 0;
  print.high = mix(high ^ (low >> 1));
  print.low = mix(low + high);
  return print;
}

}  // namespace levels_tool
