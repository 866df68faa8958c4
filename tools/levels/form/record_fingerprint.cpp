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

constexpr std::uint64_t rotate(std::uint64_t x, int by) { return x << by | x >> (64 - by); }

constexpr std::size_t WORDS = 12;  // 89 bytes padded with zeros to 96
constexpr std::size_t LANES = 4;

}  // namespace

Fingerprint fingerprintOf(std::span<const std::uint8_t> bytes) {
  // Whole 8-byte words; a whole record is read in place but for its last.
  std::array<std::uint8_t, WORDS * 8> padded{};
  const std::uint8_t* words = padded.data();
  if (bytes.size() >= RECORD_BYTES) {
    words = bytes.data();
    padded[RECORD_BYTES - 1] = bytes[RECORD_BYTES - 1];
  } else {
    std::copy(bytes.begin(), bytes.end(), padded.begin());
  }
  const auto word = [&](std::size_t i) {
    std::uint64_t value = 0;
    std::memcpy(&value, (i * 8 + 8 <= RECORD_BYTES ? words : padded.data()) + i * 8, 8);
    return value;
  };
  // Four lanes, each word taken into one, so that the processor works on
  // them side by side (a merge of three files takes some 100,000 of
  // these); then all of them folded into each half.
  std::uint64_t a = 0x243F6A8885A308D3u, b = 0x13198A2E03707344u, c = 0xA4093822299F31D0u, d = 0x082EFA98EC4E6C89u;
  const auto step = [](std::uint64_t& lane, std::uint64_t value, std::uint64_t factor) {
    lane = (lane ^ value) * factor;
    lane ^= lane >> 29;
  };
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < WORDS; i += LANES) {
    const std::uint64_t w0 = word(i), w1 = word(i + 1), w2 = word(i + 2), w3 = word(i + 3);
    any |= w0 | w1 | w2 | w3;
    step(a, w0, 0x9E3779B97F4A7C15u);
    step(b, w1, 0xC2B2AE3D27D4EB4Fu);
    step(c, w2, 0x165667B19E3779F9u);
    step(d, w3, 0xD6E8FEB86659FD93u);
  }
  Fingerprint print;
  print.high = mix(a + rotate(b, 17) + rotate(c, 31) + rotate(d, 47));
  print.low = (mix(d ^ rotate(a, 23) ^ rotate(b, 41) ^ rotate(c, 53)) & ~std::uint64_t{1}) | (any == 0 ? 1 : 0);
  return print;
}

}  // namespace levels_tool
