// Arbitrary terminal bytes, split into reads at arbitrary times: the decoder
// must never crash, never hold more than its capacity, and hand out only
// well-formed key texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/keyboard/key_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void drain(console::KeyDecoder& decoder, console::KeyDecoder::Time now) {
  while (auto key = decoder.next(now)) {
    const std::string& k = *key;
    // One character other than the 0 prefix, or the prefix and a scan code.
    check((k.size() == 1 && k[0] != '\0') || (k.size() == 2 && k[0] == '\0' && k[1] != '\0'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  console::KeyDecoder decoder;
  // Inputs of odd length are typed in an 8-bit character set: every byte
  // from 0xA0 up is a character (ISO-8859-1's place in code page 437 or not).
  if (size % 2 == 1) {
    console::KeyDecoder::EightBitCodes codes{};
    for (std::size_t b = 0x20; b < codes.size(); ++b) codes[b] = static_cast<std::uint8_t>(0x80 + b);
    decoder.readEightBit(codes);
  }
  console::KeyDecoder::Time now{};
  std::size_t at = 0;
  // Each chunk: a length byte, a time-step byte (milliseconds), then the bytes.
  while (at + 2 <= size) {
    const std::size_t length = data[at] % 32;
    now += std::chrono::milliseconds(data[at + 1] * 4);
    at += 2;
    const std::size_t take = length < size - at ? length : size - at;
    std::string_view bytes(reinterpret_cast<const char*>(data + at), take);
    at += take;
    while (!bytes.empty()) {
      const std::size_t fed = decoder.feed(bytes, now);
      bytes.remove_prefix(fed);
      check(decoder.pending() <= console::KeyDecoder::CAPACITY);
      drain(decoder, now);
      if (fed == 0 && !bytes.empty()) {
        // A full buffer must empty once its deadline has passed.
        const auto deadline = decoder.deadline();
        check(deadline.has_value());
        now = *deadline;
        drain(decoder, now);
      }
    }
  }
  // Everything left resolves once time runs out.
  now += std::chrono::seconds(2);
  drain(decoder, now);
  check(decoder.empty());
  return 0;
}
