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
  const std::size_t held = std::min(bytes.size(), RECORD_BYTES);
  std::copy_n(bytes.begin(), held, padded.begin());
  Fingerprint print;
  print.empty = std::all_of(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(held),
                            [](std::uint8_t b) { return b == 0; });
  // Two lanes of different seeds and orders, each word mixed into both.
  std::uint64_t high = 0x243F6A8885A308D3u;
  std::uint64_t low = 0x13198A2E03707344u;
  for (std::size_t i = 0; i < padded.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, padded.data() + i, 8);
    high = mix(high ^ word) + i;
    low = mix(low + word * 0x9E3779B97F4A7C15u) ^ (low >> 17);
  }
  print.high = mix(high ^ low);
  print.low = mix(low ^ 0xA4093822299F31D0u) + high;
  return print;
}

}  // namespace levels_tool
